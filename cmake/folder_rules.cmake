# Folder rules: which folder of src/ may include which.
#
# Every folder is a library, and src/ itself is never an include path. Each library gets an
# include root of its own under build/<preset>/include/<library>/, holding one link to its own
# folder, and passes that root on to whatever links it. A folder therefore sees exactly the
# headers of the libraries it links (and of what those link): a header of any other folder is
# not found. Before anything compiles, a check reads every #include against the same table, so
# a wrong-way include stops the build with the rule it broke rather than a missing file.

set(SL_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include)

# Links <target>'s include root to the given folders (paths below src/) and puts it on the
# target's include path and on the path of everything that links the target.
function(sl_include_root target)
  set(root ${SL_INCLUDE_ROOTS}/${target})
  # Stale links from an earlier configure must not outlive a change of the table. (Removing
  # the root removes the links, never what they point to.)
  file(REMOVE_RECURSE ${root})
  foreach(path ${ARGN})
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${path} ${root}/${path} SYMBOLIC)
  endforeach()
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# Records a library in the table the include check reads. <path> is its folder below src/.
function(sl_rule_unit name path)
  set_property(GLOBAL APPEND PROPERTY SL_UNITS ${name})
  set_property(GLOBAL PROPERTY SL_UNIT_PATH_${name} ${path})
  set_property(GLOBAL PROPERTY SL_UNIT_DEPS_${name} ${ARGN})
endfunction()

# sl_game_library(<folder> DEPS <folder>...)
# src/<folder> becomes the library sl_<folder>, which may use the named folders and whatever
# they may use, and nothing else. "platform" is the engine layer, "desktop" its desktop shell.
# A folder's main.cpp belongs to its executable, not to the library.
#
# WHOLE_ARCHIVE links every object of the library into whatever uses it, for code that only
# registers itself at start-up (nothing names it, so a plain archive would lose it).
function(sl_game_library folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "WHOLE_ARCHIVE" "" "DEPS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "sl_game_library(${folder}): unexpected ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/src/${folder})
    message(FATAL_ERROR "sl_game_library(${folder}): there is no folder src/${folder}")
  endif()
  sl_sources(files ${folder})
  list(FILTER files EXCLUDE REGEX "/main\\.cpp$")
  set(libs)
  foreach(d ${arg_DEPS})
    get_property(whole GLOBAL PROPERTY SL_WHOLE_ARCHIVE_${d})
    if(whole)
      list(APPEND libs "$<LINK_LIBRARY:WHOLE_ARCHIVE,sl_${d}>")
    else()
      list(APPEND libs sl_${d})
    endif()
  endforeach()
  if(arg_WHOLE_ARCHIVE)
    set_property(GLOBAL PROPERTY SL_WHOLE_ARCHIVE_${folder} TRUE)
  endif()
  if(files)
    add_library(sl_${folder} STATIC ${files})
    target_link_libraries(sl_${folder} PUBLIC ${libs})
  else()
    add_library(sl_${folder} INTERFACE)  # headers only, so far
    target_link_libraries(sl_${folder} INTERFACE ${libs})
  endif()
  sl_include_root(sl_${folder} ${folder})
  sl_rule_unit(${folder} ${folder} ${arg_DEPS})
endfunction()

# sl_platform_library(platform | desktop [ENABLED <bool>])
# The engine layer is src/platform without its desktop shell; the shell is src/platform/desktop
# and may use the engine layer. A shell that cannot be built (no window or sound packages) is an
# empty library, so the table stays the same everywhere.
function(sl_platform_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ENABLED" "")
  if(name STREQUAL "platform")
    file(GLOB subdirs LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/src
         ${CMAKE_SOURCE_DIR}/src/platform/*)
    set(paths)
    foreach(d ${subdirs})
      if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/src/${d} AND NOT d STREQUAL "platform/desktop")
        list(APPEND paths ${d})
      endif()
    endforeach()
    sl_sources(files ${paths})
    # The HTTP client is a module of its own (platform/sdk/http_client_module.h).
    list(FILTER files EXCLUDE REGEX "/platform/sdk/http_client_module\\.cpp$")
    add_library(sl_platform STATIC ${files})
    sl_include_root(sl_platform ${paths})
    sl_rule_unit(platform platform)
  elseif(name STREQUAL "desktop")
    if(NOT DEFINED arg_ENABLED OR arg_ENABLED)
      sl_sources(files platform/desktop)
      add_library(sl_desktop STATIC ${files})
      target_link_libraries(sl_desktop PUBLIC sl_platform)
    else()
      add_library(sl_desktop INTERFACE)
      target_link_libraries(sl_desktop INTERFACE sl_platform)
    endif()
    sl_include_root(sl_desktop platform/desktop)
    sl_rule_unit(desktop platform/desktop platform)
  else()
    message(FATAL_ERROR "sl_platform_library(${name}): the engine layer is platform or desktop")
  endif()
endfunction()

# sl_tool_library(<name> <folder below src/> DEPS <library>...)
# A program's library beside the game (sl_<name>), under the same rule: it sees its own folder
# and what it names. Its main.cpp belongs to the program.
function(sl_tool_library name path)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "DEPS")
  sl_sources(files ${path})
  list(FILTER files EXCLUDE REGEX "/main\\.cpp$")
  list(TRANSFORM arg_DEPS PREPEND sl_ OUTPUT_VARIABLE libs)
  add_library(sl_${name} STATIC ${files})
  target_link_libraries(sl_${name} PUBLIC ${libs})
  sl_include_root(sl_${name} ${path})
  sl_rule_unit(${name} ${path} ${arg_DEPS})
endfunction()

# sl_allow_for_now(<folder> USES <folder>...)
# An include the table does not want but the code still has, kept apart from the table so that
# it is seen and removed once the code no longer needs it. Configure prints each one.
function(sl_allow_for_now folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES")
  list(TRANSFORM arg_USES PREPEND sl_ OUTPUT_VARIABLE libs)
  target_link_libraries(sl_${folder} PUBLIC ${libs})
  set_property(GLOBAL APPEND PROPERTY SL_UNIT_FORNOW_${folder} ${arg_USES})
  string(REPLACE ";" ", " uses "${arg_USES}")
  message(STATUS "Folder rules: ${folder} still uses ${uses}, allowed for now")
endfunction()

# Writes the table for the include check and runs the check before any library compiles. The
# check runs again whenever a source file changes.
function(sl_check_folder_rules)
  get_property(units GLOBAL PROPERTY SL_UNITS)
  set(out "# Generated by cmake/folder_rules.cmake from the table in CMakeLists.txt.\n")
  string(APPEND out "set(SL_UNITS ${units})\n")
  foreach(u ${units})
    get_property(path GLOBAL PROPERTY SL_UNIT_PATH_${u})
    get_property(deps GLOBAL PROPERTY SL_UNIT_DEPS_${u})
    get_property(fornow GLOBAL PROPERTY SL_UNIT_FORNOW_${u})
    foreach(d ${deps} ${fornow})
      if(NOT d IN_LIST units)
        message(FATAL_ERROR "folder rules: ${u} names ${d}, which is no library of the table")
      endif()
    endforeach()
    string(APPEND out "set(SL_UNIT_PATH_${u} ${path})\n")
    string(APPEND out "set(SL_UNIT_DEPS_${u} ${deps})\n")
    string(APPEND out "set(SL_UNIT_FORNOW_${u} ${fornow})\n")
  endforeach()
  set(rules ${CMAKE_BINARY_DIR}/folder_rules_table.cmake)
  file(CONFIGURE OUTPUT ${rules} CONTENT "${out}")

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.h
       ${CMAKE_SOURCE_DIR}/src/*.hpp ${CMAKE_SOURCE_DIR}/src/*.cpp)
  set(stamp ${CMAKE_BINARY_DIR}/folder_rules.checked)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DRULES=${rules} -DSRC=${CMAKE_SOURCE_DIR}/src -DSTAMP=${stamp}
            -P ${CMAKE_SOURCE_DIR}/cmake/check_folder_rules.cmake
    DEPENDS ${sources} ${rules} ${CMAKE_SOURCE_DIR}/cmake/check_folder_rules.cmake
    COMMENT "Checking the folder rules of every #include"
    VERBATIM)
  add_custom_target(sl_folder_rules DEPENDS ${stamp})
  foreach(u ${units})
    add_dependencies(sl_${u} sl_folder_rules)
  endforeach()
endfunction()
