# Runs clang's thread-safety analysis over one translation unit of the g++ build:
#   cmake -DBUILD_DIR=<build> -DSOURCE=<absolute .cpp> -DCLANG=<clang++> -P ClangThreadSafety.cmake
# The unit is compiled as the build compiles it (its command in compile_commands.json:
# the same include paths, defines and warnings), by clang instead of g++, for syntax
# only and with -Wthread-safety -Werror. Fails, with clang's messages, on any finding.
if(NOT BUILD_DIR OR NOT SOURCE OR NOT CLANG)
  message(FATAL_ERROR "BUILD_DIR, SOURCE and CLANG are required")
endif()
find_program(clang_path ${CLANG})
if(NOT clang_path)
  message(FATAL_ERROR "${CLANG} is missing: scripts/install.sh installs it")
endif()

file(STRINGS ${BUILD_DIR}/compile_commands.json lines REGEX "^ *\"command\": ")
set(command "")
foreach(line IN LISTS lines)
  string(FIND "${line}" " -c ${SOURCE}\"" at)
  if(NOT at EQUAL -1)
    set(command "${line}")
    break()
  endif()
endforeach()
if(command STREQUAL "")
  message(FATAL_ERROR "${SOURCE} has no compile command in ${BUILD_DIR}/compile_commands.json")
endif()
string(REGEX REPLACE "^ *\"command\": \"(.*)\",?$" "\\1" command "${command}")
# JSON's escapes of a quote and a backslash, then the shell's words.
string(REPLACE "\\\"" "\"" command "${command}")
string(REPLACE "\\\\" "\\" command "${command}")
separate_arguments(words UNIX_COMMAND "${command}")
list(POP_FRONT words)

set(args "")
set(skip FALSE)
foreach(w IN LISTS words)
  if(skip)
    set(skip FALSE)
  elseif(w STREQUAL "-o")
    set(skip TRUE)
  elseif(w STREQUAL "-c" OR w STREQUAL "${SOURCE}")
  else()
    list(APPEND args "${w}")
  endif()
endforeach()

execute_process(
  COMMAND ${clang_path} ${args} -fsyntax-only -Wthread-safety -Werror ${SOURCE}
  WORKING_DIRECTORY ${BUILD_DIR}
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE out)
if(out)
  message("${out}")
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "clang's thread-safety analysis refused ${SOURCE}")
endif()
