# Precompiled headers: the standard library, the maths types and the engine's object model are
# read by nearly every file; parsing them once instead of once per file takes about a third
# off a clean build. One header set is compiled with the engine layer and reused by every
# game library, the program and the benchmarks (they share its compile flags); the tests, built
# at another optimisation level, compile their own (with the test framework) once and share it.
#
# SL_PCH=OFF builds without them, e.g. to check that every file includes what it uses; the
# fuzz preset (clang) builds without them too.
option(SL_PCH "Precompile the common headers" ON)

set(SL_PCH_HEADERS
    <algorithm> <array> <cmath> <cstdint> <cstdio> <filesystem> <functional> <map> <memory>
    <optional> <set> <string> <string_view> <unordered_map> <unordered_set> <utility> <variant>
    <vector> <platform/core/math_types.h> <platform/core/engine.h> <platform/core/component.h>)

# The compiler cache accepts a precompiled header only when told that its defines and the
# header's time stamps are accounted for (the header itself is part of what it hashes).
if(SL_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# GCC does not carry "#pragma GCC diagnostic" through a precompiled header, so the standard
# library's own silencing of three false warnings in its string code is lost; it is restored
# here for the files that read the precompiled set.
set(SL_PCH_OPTIONS)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(SL_PCH_OPTIONS -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
endif()

# sl_pch(<target> [HEADERS <header>...])      compiles the set (and more) for <target>
# sl_pch_reuse(<from> <target>...)            the others use <from>'s
# Header-only (interface) libraries compile nothing and are passed over.
function(sl_pch target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "HEADERS")
  if(NOT SL_PCH)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE ${SL_PCH_HEADERS} ${arg_HEADERS})
  target_compile_options(${target} PRIVATE ${SL_PCH_OPTIONS})
endfunction()

function(sl_pch_reuse from)
  if(NOT SL_PCH)
    return()
  endif()
  foreach(t ${ARGN})
    get_target_property(kind ${t} TYPE)
    if(NOT kind STREQUAL "INTERFACE_LIBRARY")
      target_precompile_headers(${t} REUSE_FROM ${from})
      target_compile_options(${t} PRIVATE ${SL_PCH_OPTIONS})
    endif()
  endforeach()
endfunction()
