# The include check on small trees: each case writes a few files and a table, runs the check,
# and expects it to pass or to fail naming the file, line and rule.
#   cmake -DCHECK=<cmake/check_folder_rules.cmake> -DWORK=<scratch folder> -P this file
set(failures)

# A table with platform at the bottom, state on it, race and car on state, scenes on top, and
# vehicle still allowed race for now.
set(table [[
set(SL_UNITS platform desktop state race car vehicle scenes)
set(SL_UNIT_PATH_platform platform)
set(SL_UNIT_PATH_desktop platform/desktop)
set(SL_UNIT_DEPS_desktop platform)
set(SL_UNIT_PATH_state state)
set(SL_UNIT_DEPS_state platform)
set(SL_UNIT_PATH_race race)
set(SL_UNIT_DEPS_race state)
set(SL_UNIT_PATH_car car)
set(SL_UNIT_DEPS_car state)
set(SL_UNIT_PATH_vehicle vehicle)
set(SL_UNIT_DEPS_vehicle state)
set(SL_UNIT_FORNOW_vehicle race)
set(SL_UNIT_PATH_scenes scenes)
set(SL_UNIT_DEPS_scenes race car vehicle desktop)
]])

# A tree every case starts from; it keeps every rule.
set(base_files
    "platform/core/object.h" "#pragma once\n#include <vector>\n"
    "platform/desktop/window.h" "#pragma once\n#include \"platform/core/object.h\"\n"
    "state/the_manager.h" "#pragma once\n#include \"platform/core/object.h\"\n"
    "race/car_engine.h" "#pragma once\n#include \"state/the_manager.h\"\n"
    "car/car_record.cpp" "#include \"state/the_manager.h\"\n#include \"platform/core/object.h\"\n"
    "vehicle/wheel.cpp" "#include \"race/car_engine.h\"\n"
    "scenes/race_scene.cpp" "#include \"race/car_engine.h\"\n#include \"car/x.h\"\n#include \"platform/desktop/window.h\"\n")

# check_case(<name> <expected exit: 0 or 1> <expected text or ""> [<file> <content>]... [TABLE <extra>])
function(check_case name expect_fail want)
  set(dir ${WORK}/${name})
  file(REMOVE_RECURSE ${dir})
  cmake_parse_arguments(arg "" "TABLE" "" ${ARGN})
  set(files ${base_files} ${arg_UNPARSED_ARGUMENTS})
  while(files)
    list(POP_FRONT files path content)
    file(WRITE ${dir}/src/${path} "${content}")
  endwhile()
  file(WRITE ${dir}/table.cmake "${table}${arg_TABLE}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DRULES=${dir}/table.cmake -DSRC=${dir}/src -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(text "${out}${err}")
  if(expect_fail AND rc EQUAL 0)
    list(APPEND failures "${name}: the check passed; it should have failed with: ${want}")
  elseif(NOT expect_fail AND NOT rc EQUAL 0)
    list(APPEND failures "${name}: the check failed:\n${text}")
  elseif(want)
    string(FIND "${text}" "${want}" at)
    if(at LESS 0)
      list(APPEND failures "${name}: expected \"${want}\" in:\n${text}")
    endif()
  endif()
  set(failures ${failures} PARENT_SCOPE)
endfunction()

check_case(every_rule_kept 0 "")
check_case(state_includes_race 1
           "src/state/drive_mode.cpp:3: state may not include \"race/car_engine.h\" (state may use: platform)"
           "state/drive_mode.cpp" "// a comment\n#include <string>\n#include \"race/car_engine.h\"\n")
check_case(platform_includes_the_game 1
           "src/platform/core/log.cpp:1: platform may not include \"state/the_manager.h\" (platform may use: no other folder)"
           "platform/core/log.cpp" "#include \"state/the_manager.h\"\n")
check_case(engine_layer_includes_its_desktop_shell 1
           "src/platform/core/log.cpp:1: platform may not include \"platform/desktop/window.h\""
           "platform/core/log.cpp" "#include \"platform/desktop/window.h\"\n")
check_case(sideways_between_folders 1
           "src/race/ai.cpp:1: race may not include \"car/car_record.h\" (race may use: state, platform)"
           "race/ai.cpp" "#include  \"car/car_record.h\"  // spaced out\n")
check_case(angle_brackets_count_too 1 "src/state/x.h:1: state may not include \"car/car_record.h\""
           "state/x.h" "#  include <car/car_record.h>\n")
check_case(parent_folder_include 1 "src/race/ai.cpp:1: reaches another folder through \"..\""
           "race/ai.cpp" "#include \"../car/car_record.h\"\n")
check_case(what_a_dependency_may_use 0 "" "scenes/boot.cpp" "#include \"platform/core/object.h\"\n")
check_case(folder_without_a_library 1 "src/freeroam/ has sources but no line in the folder table"
           "freeroam/city.cpp" "#include \"state/the_manager.h\"\n")
check_case(table_with_a_cycle 1 "the table has a cycle: state reaches itself"
           TABLE "set(SL_UNIT_DEPS_state platform race)\n")

if(failures)
  string(REPLACE ";" "\n" text "${failures}")
  message(FATAL_ERROR "${text}")
endif()
