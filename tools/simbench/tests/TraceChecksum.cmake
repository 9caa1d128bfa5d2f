# Runs one simbench trace and compares the SHA-256 of its output with the
# recorded value: any change in any bit of any
# position or velocity changes the text, and so the checksum.
#   -DSIMBENCH=path [-DEMULATOR="program args"] -DARGS=trace|SCENE|STEPS|EVERY[|--terrain|FILE]
#   -DOUTPUT=file -DEXPECTED=sha256
string(REPLACE "|" ";" args "${ARGS}")
separate_arguments(runner UNIX_COMMAND "${EMULATOR}")
execute_process(COMMAND ${runner} "${SIMBENCH}" ${args}
    OUTPUT_FILE "${OUTPUT}" ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "simbench ${args} exited with ${rc}: ${err}")
endif()
file(SHA256 "${OUTPUT}" actual)
if(NOT actual STREQUAL EXPECTED)
    message(FATAL_ERROR "trace of simbench ${args} changed:\n  expected ${EXPECTED}\n  got      ${actual}\n  (output kept in ${OUTPUT})")
endif()
file(REMOVE "${OUTPUT}")
