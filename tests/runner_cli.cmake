# Runs the holdout executable as a user would and checks exit codes and output.
# Called by CTest with HOLDOUT, ASSETS and TEST_ASSETS set.
set(failures 0)
set(data "${CMAKE_CURRENT_BINARY_DIR}/runner_cli_data")
file(REMOVE_RECURSE "${data}")

function(run name expect_code)
  execute_process(COMMAND ${HOLDOUT} ${ARGN} --data-dir "${data}" RESULT_VARIABLE code OUTPUT_VARIABLE out
                  ERROR_VARIABLE err TIMEOUT 120)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
  if(expect_code STREQUAL "nonzero")
    if(code EQUAL 0)
      message(SEND_ERROR "${name}: expected a non-zero exit, got 0\n${out}\n${err}")
    endif()
  elseif(NOT code EQUAL expect_code)
    message(SEND_ERROR "${name}: expected exit ${expect_code}, got ${code}\n${out}\n${err}")
  endif()
endfunction()

function(expect name haystack needle)
  string(FIND "${haystack}" "${needle}" at)
  if(at EQUAL -1)
    message(SEND_ERROR "${name}: output lacks '${needle}'\n--- output ---\n${haystack}")
  endif()
endfunction()

function(last_line text outvar)
  string(STRIP "${text}" text)
  string(REGEX REPLACE ".*\n" "" line "${text}")
  set(${outvar} "${line}" PARENT_SCOPE)
endfunction()

run(main_menu 0 --headless --scene "K Main Menu" --frames 120 --seed 3 --summary)
last_line("${out}" line)
string(JSON frames GET "${line}" frames)
string(JSON scene GET "${line}" scene)
if(NOT frames EQUAL 120 OR NOT scene STREQUAL "K Main Menu")
  message(SEND_ERROR "main_menu: bad summary line '${line}'")
endif()
string(JSON t GET "${line}" time)
if(t LESS 1.99 OR t GREATER 2.01)
  message(SEND_ERROR "main_menu: 120 frames should be 2 s of game time, got ${t}")
endif()

run(arena_with_input 0 --headless --scene Arena --frames 60 --summary --input "${TEST_ASSETS}/runner/walk.txt")
last_line("${out}" line)
string(JSON frames GET "${line}" frames)

run(help 0 --help)
expect(help "${out}" "--headless")

run(unknown_flag nonzero --headless --frobnicate)
expect(unknown_flag "${err}" "unknown option '--frobnicate'")

run(unknown_scene nonzero --headless --scene "No Such Scene" --frames 1)
expect(unknown_scene "${err}" "unknown scene 'No Such Scene'")

run(bad_frames nonzero --headless --frames ten)

run(bad_script nonzero --headless --scene Arena --frames 10 --input "${TEST_ASSETS}/runner/bad.txt")
expect(bad_script "${err}" "line 2")

run(missing_script nonzero --headless --scene Arena --frames 10 --input "${TEST_ASSETS}/runner/none.txt")

run(screenshot_needs_headless_flag nonzero --headless --screenshot)

run(broken_scene nonzero --headless --assets "${TEST_ASSETS}/runner" --scene Broken --frames 5 --summary)
expect(broken_scene "${err}" "scenes/broken.json")
expect(broken_scene "${err}" "eng.NoSuchComponent")
expect(broken_scene "${err}" "speaker")
expect(broken_scene "${err}" "volume")
expect(broken_scene "${err}" "no_such_clip")
expect(broken_scene "${err}" "error(s)")
