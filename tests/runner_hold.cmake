# Holding the hall through round 1: the scripted player of runner/hold_the_hall.txt faces the front door
# with the starting rifle. Over five seeds (the zombies' spawn points and speeds differ) it must clear
# round 1 in at least four. Called by CTest with HOLDOUT and TEST_ASSETS set.
set(frames 3000)
# A limit that follows the frames run, generous enough for a sanitized build on a busy machine.
math(EXPR limit "${frames} / 20")
set(data "${CMAKE_CURRENT_BINARY_DIR}/runner_hold_data")
file(REMOVE_RECURSE "${data}")
set(cleared 0)
set(report "")
foreach(seed 1 2 3 4 5)
  execute_process(COMMAND ${HOLDOUT} --headless --scene Outpost --frames ${frames} --seed ${seed} --summary
                          --input "${TEST_ASSETS}/runner/hold_the_hall.txt" --data-dir "${data}"
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT ${limit})
  string(STRIP "${out}" out)
  string(REGEX REPLACE ".*\n" "" line "${out}")
  string(JSON round ERROR_VARIABLE no_round GET "${line}" round)
  if(NOT code EQUAL 0 OR no_round)
    message(SEND_ERROR "seed ${seed}: the run failed (exit ${code}) or printed no round\n${out}\n${err}")
  elseif(round GREATER_EQUAL 2)
    math(EXPR cleared "${cleared} + 1")
  endif()
  string(APPEND report "seed ${seed}: ${line}\n")
endforeach()
if(cleared LESS 4)
  message(SEND_ERROR "the scripted player cleared round 1 in ${cleared} of 5 seeds, not at least 4:\n${report}")
endif()
