# A glider trace steered with --keys must equal the same flight steered by
# hand, and leave the unsteered trace exactly at the step after the first
# key.
#   -DSIMBENCH=path -DHAND=path [-DEMULATOR="program args"] -DSTEPS=n -DKEYS=list
#   -DFIRST_DIFFERENT=step -DOUTPUT=prefix
separate_arguments(runner UNIX_COMMAND "${EMULATOR}")
function(run_trace file)
    execute_process(COMMAND ${runner} ${ARGN} OUTPUT_FILE ${file} ERROR_VARIABLE err RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${ARGN} exited with ${rc}: ${err}")
    endif()
endfunction()
run_trace(${OUTPUT}-keys.csv "${SIMBENCH}" trace glider ${STEPS} --keys ${KEYS})
run_trace(${OUTPUT}-hand.csv "${HAND}" ${STEPS})
run_trace(${OUTPUT}-plain.csv "${SIMBENCH}" trace glider ${STEPS})

file(SHA256 ${OUTPUT}-keys.csv keysSum)
file(SHA256 ${OUTPUT}-hand.csv handSum)
if(NOT keysSum STREQUAL handSum)
    message(FATAL_ERROR "--keys ${KEYS} does not give the hand-steered flight: compare ${OUTPUT}-keys.csv with ${OUTPUT}-hand.csv")
endif()

# The first step whose rows differ from the unsteered flight's.
file(STRINGS ${OUTPUT}-keys.csv keyed)
file(STRINGS ${OUTPUT}-plain.csv plain)
list(LENGTH keyed count)
list(LENGTH plain plainCount)
if(NOT count EQUAL plainCount OR count LESS 2)
    message(FATAL_ERROR "traces of ${count} and ${plainCount} lines")
endif()
math(EXPR last "${count} - 1")
set(first "")
foreach(i RANGE 1 ${last})
    list(GET keyed ${i} a)
    list(GET plain ${i} b)
    if(NOT a STREQUAL b)
        string(REGEX MATCH "^[0-9]+" first "${a}")
        break()
    endif()
endforeach()
if(NOT first STREQUAL FIRST_DIFFERENT)
    message(FATAL_ERROR "the steered flight leaves the unsteered one at step '${first}', expected ${FIRST_DIFFERENT}")
endif()
