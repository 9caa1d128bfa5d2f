# Regenerates the shipped height map with its documented arguments and
# compares the bytes.
#   -DPROGRAM=make-terrain -DOUTPUT=file -DSHIPPED=data/terrain.jpg
file(REMOVE "${OUTPUT}")
execute_process(COMMAND "${PROGRAM}" "${OUTPUT}" 256 7 RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "make-terrain ${OUTPUT} 256 7 exited with ${rc}: ${err}")
endif()
file(SHA256 "${OUTPUT}" made)
file(SHA256 "${SHIPPED}" shipped)
if(NOT made STREQUAL shipped)
    message(FATAL_ERROR "make-terrain terrain.jpg 256 7 no longer gives the shipped ${SHIPPED} (kept ${OUTPUT})")
endif()
file(REMOVE "${OUTPUT}")
