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

# Up to the rows of step FIRST_DIFFERENT both flights are the same text;
# the rows of that step differ.
file(READ ${OUTPUT}-keys.csv keyed)
file(READ ${OUTPUT}-plain.csv plain)
math(EXPR next "${FIRST_DIFFERENT} + 1")
string(FIND "${plain}" "\n${FIRST_DIFFERENT},0," first)
string(FIND "${plain}" "\n${next},0," after)
if(first EQUAL -1 OR after EQUAL -1)
    message(FATAL_ERROR "the traces do not reach step ${next}")
endif()
math(EXPR length "${after} - ${first}")
string(SUBSTRING "${keyed}" 0 ${first} keyedBefore)
string(SUBSTRING "${plain}" 0 ${first} plainBefore)
string(SUBSTRING "${keyed}" ${first} ${length} keyedStep)
string(SUBSTRING "${plain}" ${first} ${length} plainStep)
if(NOT keyedBefore STREQUAL plainBefore)
    message(FATAL_ERROR "the steered flight leaves the unsteered one before step ${FIRST_DIFFERENT}")
endif()
if(keyedStep STREQUAL plainStep)
    message(FATAL_ERROR "the steered flight is still the unsteered one at step ${FIRST_DIFFERENT}")
endif()
