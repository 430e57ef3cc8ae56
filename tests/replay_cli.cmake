# Replays through the real binary: a headless race with the player's car on a computer driver
# writes a replay and --replay of it ends with the recorded state and place; a player-driven run
# kept by a scenario plays back too; changed content, a truncated file and a corrupted file are
# each refused with one message and a non-zero exit.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
function(run expect_rc pattern)
  execute_process(COMMAND ${BIN} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL expect_rc OR NOT "${out}${err}" MATCHES "${pattern}")
    message(FATAL_ERROR "${ARGN}: exit ${rc} (wanted ${expect_rc}), output:\n${out}${err}\n"
                        "wanted it to match: ${pattern}")
  endif()
endfunction()

run(0 "replay saved" --headless --scene race_auto --seconds 400 --save-dir ${WORK}/auto)
file(GLOB auto ${WORK}/auto/replays/*.slreplay)
list(LENGTH auto n)
if(NOT n EQUAL 1)
  message(FATAL_ERROR "the finished race left ${n} replays")
endif()
file(SIZE ${auto} size)
if(size GREATER 16384)
  message(FATAL_ERROR "a computer-driven race's replay (four and a half minutes, the ghost's poses included) takes ${size} bytes")
endif()
run(0 "finishing place [1-4]," --replay ${auto} --save-dir ${WORK}/play)

run(0 "" --headless --save-dir ${WORK}/drive --scenario ${SCENARIO})
run(0 "replay played back: [0-9]+ steps" --replay ${WORK}/drive/replays/drive.slreplay
    --save-dir ${WORK}/play)

# Changed content: one number in the car list.
file(COPY ${ASSETS}/ DESTINATION ${WORK}/assets)
file(READ ${WORK}/assets/race/cars.json cars)
file(WRITE ${WORK}/assets/race/cars.json "${cars} ")
run(3 "other content" --replay ${auto} --data-dir ${WORK}/assets --save-dir ${WORK}/play)

# Truncated, and one byte changed (coreutils' head and dd).
math(EXPR half "${size} / 2")
execute_process(COMMAND head -c ${half} ${auto} OUTPUT_FILE ${WORK}/cut.slreplay)
run(2 "truncated or corrupted" --replay ${WORK}/cut.slreplay --save-dir ${WORK}/play)
file(COPY_FILE ${auto} ${WORK}/bad.slreplay)
execute_process(COMMAND dd if=/dev/urandom of=${WORK}/bad.slreplay bs=1 seek=${half} count=1
                        conv=notrunc ERROR_QUIET)
file(SHA256 ${auto} a)
file(SHA256 ${WORK}/bad.slreplay b)
if(NOT a STREQUAL b)
  run(2 "truncated or corrupted" --replay ${WORK}/bad.slreplay --save-dir ${WORK}/play)
endif()
run(2 "cannot open" --replay ${WORK}/none.slreplay --save-dir ${WORK}/play)

# A time trial recorded in free roam: --replay re-simulates its session and ends won, as
# recorded; a changed challenge file makes it refused before it starts.
run(0 "" --headless --save-dir ${WORK}/trial --scenario ${TRIAL_SCENARIO})
file(GLOB trial ${WORK}/trial/replays/best-timetrial-*.slreplay)
list(LENGTH trial n)
if(NOT n EQUAL 1)
  message(FATAL_ERROR "the time trial left ${n} best runs")
endif()
run(0 "TimeTrial 0 level 0 won, physics state" --replay ${trial} --save-dir ${WORK}/play)
file(READ ${WORK}/assets/challenges/timetrial.json trials)
file(WRITE ${WORK}/assets/challenges/timetrial.json "${trials} ")
file(WRITE ${WORK}/assets/race/cars.json "${cars}")
run(3 "other content" --replay ${trial} --data-dir ${WORK}/assets --save-dir ${WORK}/play)
