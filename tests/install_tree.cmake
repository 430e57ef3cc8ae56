# Installs the build into a fresh prefix and runs the installed binary from there, without
# --data-dir: first a headless race, then (with one installed content file broken) a run that must
# fail naming the installed file, which shows the content really came from the prefix.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/prefix
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc})")
endif()
foreach(f bin/streetline share/streetline/input.json share/streetline/race/race_hud.json
          share/applications/streetline.desktop share/icons/hicolor/128x128/apps/streetline.png)
  if(NOT EXISTS ${WORK}/prefix/${f})
    message(FATAL_ERROR "the install lacks ${f}")
  endif()
endforeach()
# The HTTP client and the desktop shell are modules the binary opens when first needed; a run
# whose module is missing says which files it looked for.
if(NOT EXISTS ${WORK}/prefix/lib/streetline/streetline-http.so)
  message(FATAL_ERROR "the install lacks lib/streetline/streetline-http.so")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env SL_HTTP_MODULE=${WORK}/missing/streetline-http.so
                        ${WORK}/prefix/bin/streetline --headless --seconds 60
                        --remote-config http://127.0.0.1:9/remote_config.json
                        --save-dir ${WORK}/save-http
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT "${out}${err}" MATCHES "missing/streetline-http.so")
  message(FATAL_ERROR "a missing HTTP client module was not reported (${rc}): ${out}${err}")
endif()
if(DESKTOP)
  if(NOT EXISTS ${WORK}/prefix/lib/streetline/streetline-desktop.so)
    message(FATAL_ERROR "the install lacks lib/streetline/streetline-desktop.so")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env SL_HEADLESS= DISPLAY=:999
                          SL_DESKTOP_MODULE=${WORK}/missing/streetline-desktop.so
                          ${WORK}/prefix/bin/streetline --screenshot ${WORK}/x.png --at 1
                          --save-dir ${WORK}/save0
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 3 OR NOT "${out}${err}" MATCHES "missing/streetline-desktop.so")
    message(FATAL_ERROR "a missing desktop module was not reported (${rc}): ${out}${err}")
  endif()
endif()
set(ENV{SL_DATA_DIR} "")
set(ENV{XDG_CONFIG_HOME} ${WORK}/config)
execute_process(COMMAND ${WORK}/prefix/bin/streetline --version RESULT_VARIABLE rc
                OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^streetline [0-9]+\\.[0-9]+\\.[0-9]+")
  message(FATAL_ERROR "--version gave ${rc}: ${out}")
endif()
execute_process(COMMAND ${WORK}/prefix/bin/streetline --headless --scene race_auto --frames 120
                        --save-dir ${WORK}/save
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed game failed (${rc}): ${out}${err}")
endif()
file(WRITE ${WORK}/prefix/share/streetline/race/race_hud.json "{ broken")
execute_process(COMMAND ${WORK}/prefix/bin/streetline --headless --scene race_auto --frames 10
                        --save-dir ${WORK}/save2
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT "${out}${err}" MATCHES "prefix/share/streetline")
  message(FATAL_ERROR "the installed game did not read its installed content (${rc}): ${out}${err}")
endif()
