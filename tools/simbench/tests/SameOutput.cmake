# Two command lines of simbench must print the same bytes.
#   -DSIMBENCH=path [-DEMULATOR="program args"] -DFIRST=a|b|c -DSECOND=a|b|c -DOUTPUT=prefix
separate_arguments(runner UNIX_COMMAND "${EMULATOR}")
string(REPLACE "|" ";" first "${FIRST}")
string(REPLACE "|" ";" second "${SECOND}")
foreach(which first second)
    execute_process(COMMAND ${runner} ${SIMBENCH} ${${which}} OUTPUT_FILE ${OUTPUT}-${which}.out ERROR_VARIABLE err
        RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "simbench ${${which}} exited with ${rc}: ${err}")
    endif()
    file(SHA256 ${OUTPUT}-${which}.out ${which}Sum)
endforeach()
if(NOT firstSum STREQUAL secondSum)
    message(FATAL_ERROR "simbench ${FIRST} and simbench ${SECOND} differ: compare ${OUTPUT}-first.out with ${OUTPUT}-second.out")
endif()
