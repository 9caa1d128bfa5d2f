# Runs tools/measure/plot-flags.sh over one simulated second and checks that it
# wrote a PNG.
#   -DSCRIPT=path -DSIMBENCH=path -DOUTPUT=file.png
file(REMOVE "${OUTPUT}")
execute_process(COMMAND sh "${SCRIPT}" "${SIMBENCH}" "${OUTPUT}" 1
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "plot-flags.sh exited with ${rc}:\n${out}${err}")
endif()
if(NOT EXISTS "${OUTPUT}")
    message(FATAL_ERROR "plot-flags.sh wrote no ${OUTPUT}")
endif()
file(READ "${OUTPUT}" signature LIMIT 8 HEX)
if(NOT signature STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "${OUTPUT} is not a PNG (starts with ${signature})")
endif()
file(SIZE "${OUTPUT}" size)
if(size LESS 10000)
    message(FATAL_ERROR "${OUTPUT} is only ${size} bytes: an empty plot?")
endif()
