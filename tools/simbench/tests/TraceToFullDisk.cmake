# Runs a simbench trace into /dev/full, where every write fails with "No
# space left on device": simbench must exit with 1 and say so.
#   -DSIMBENCH=path [-DEMULATOR="program args"] -DARGS=trace|SCENE|STEPS
string(REPLACE "|" ";" args "${ARGS}")
separate_arguments(runner UNIX_COMMAND "${EMULATOR}")
execute_process(COMMAND ${runner} "${SIMBENCH}" ${args}
    OUTPUT_FILE /dev/full ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc STREQUAL "1")
    message(FATAL_ERROR "simbench ${args} > /dev/full: exit status ${rc}, expected 1\nstderr: ${err}")
endif()
if(NOT err MATCHES "simbench: writing the trace failed: No space left on device")
    message(FATAL_ERROR "simbench ${args} > /dev/full: unexpected stderr:\n${err}")
endif()
