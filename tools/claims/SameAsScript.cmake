# Runs SCRIPT with SIMBENCH from SOURCE_DIR into OUTPUT and fails unless
# OUTPUT is EXPECTED byte for byte.
execute_process(COMMAND sh ${SCRIPT} ${SIMBENCH} WORKING_DIRECTORY ${SOURCE_DIR}
    OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${SCRIPT} failed: ${status}")
endif()
file(READ ${OUTPUT} got)
file(READ ${EXPECTED} expected)
if(NOT got STREQUAL expected)
    message(FATAL_ERROR "${EXPECTED} is not what ${SCRIPT} prints now (see ${OUTPUT})")
endif()
