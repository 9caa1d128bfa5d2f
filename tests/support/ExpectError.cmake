# Runs simbench (or the program that -DPROGRAM names) with arguments that it
# must refuse and checks the exit status, that standard error explains the
# refusal, and that nothing was written to standard output. -DFIFO=path
# first makes a FIFO there that nobody writes to: the program must not wait
# for a writer (it is killed after 60 s). -DSTDOUT=file sends standard
# output there instead (/dev/full: every write fails).
#   -DSIMBENCH=path [-DEMULATOR="program args"] -DARGS=a|b|c -DRC=2 -DMESSAGE=regex
#   [-DPROGRAM=path] [-DFIFO=path] [-DSTDOUT=file]
string(REPLACE "|" ";" args "${ARGS}")
separate_arguments(runner UNIX_COMMAND "${EMULATOR}")
if(NOT DEFINED PROGRAM)
    set(PROGRAM "${SIMBENCH}")
endif()
if(DEFINED FIFO)
    file(REMOVE "${FIFO}")
    execute_process(COMMAND mkfifo "${FIFO}" RESULT_VARIABLE made)
    if(NOT made EQUAL 0)
        message(FATAL_ERROR "mkfifo ${FIFO} failed")
    endif()
endif()
if(DEFINED STDOUT)
    set(out "")
    execute_process(COMMAND ${runner} "${PROGRAM}" ${args}
        OUTPUT_FILE "${STDOUT}" ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
else()
    execute_process(COMMAND ${runner} "${PROGRAM}" ${args}
        OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
endif()
if(DEFINED FIFO)
    file(REMOVE "${FIFO}")
endif()
if(NOT rc STREQUAL RC)
    message(FATAL_ERROR "${PROGRAM} ${args}: exit status ${rc}, expected ${RC}\nstderr: ${err}")
endif()
if(NOT err MATCHES "${MESSAGE}")
    message(FATAL_ERROR "${PROGRAM} ${args}: stderr does not match '${MESSAGE}':\n${err}")
endif()
if(NOT out STREQUAL "")
    message(FATAL_ERROR "${PROGRAM} ${args}: wrote to stdout on error:\n${out}")
endif()
