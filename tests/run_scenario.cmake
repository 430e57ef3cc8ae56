# Runs one scenario on a fresh save folder. The binary reads the scenario's own arguments from
# a first line {"op":"args","argv":[...]}; this script reads the expected exit status from the
# same line ({"op":"args","expect_exit":1}, default 0).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(STRINGS ${SCENARIO} first LIMIT_COUNT 1)
set(expect 0)
if(first MATCHES "\"op\" *: *\"args\"")
  string(JSON e ERROR_VARIABLE err2 GET "${first}" expect_exit)
  if(NOT err2)
    set(expect ${e})
  endif()
endif()
execute_process(COMMAND ${BIN} --headless --save-dir ${WORK}/save --scenario ${SCENARIO}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL expect)
  message(FATAL_ERROR "scenario ${SCENARIO} exited ${rc}, expected ${expect}")
endif()
# A failing scenario must say which line failed.
if(NOT expect EQUAL 0 AND NOT "${out}${err}" MATCHES "line [0-9]+")
  message(FATAL_ERROR "scenario ${SCENARIO} failed without naming a line")
endif()
