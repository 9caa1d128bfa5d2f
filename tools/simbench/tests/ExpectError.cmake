# Runs simbench with arguments that it must refuse and checks the exit
# status, that standard error explains the refusal, and that nothing was
# written to standard output.
#   -DSIMBENCH=path [-DEMULATOR="program args"] -DARGS=a|b|c -DRC=2 -DMESSAGE=regex
string(REPLACE "|" ";" args "${ARGS}")
separate_arguments(runner UNIX_COMMAND "${EMULATOR}")
execute_process(COMMAND ${runner} "${SIMBENCH}" ${args}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc STREQUAL RC)
    message(FATAL_ERROR "simbench ${args}: exit status ${rc}, expected ${RC}\nstderr: ${err}")
endif()
if(NOT err MATCHES "${MESSAGE}")
    message(FATAL_ERROR "simbench ${args}: stderr does not match '${MESSAGE}':\n${err}")
endif()
if(NOT out STREQUAL "")
    message(FATAL_ERROR "simbench ${args}: wrote to stdout on error:\n${out}")
endif()
