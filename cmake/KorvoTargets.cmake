# Helpers that keep every library and test target alike.

# Standard and third-party headers that most sources include and that do not
# change with the project's own code: with clang (the sanitizer tree) each
# target parses them once, into a precompiled header, instead of once per
# source, which saves a quarter of a source's compile time. GCC's precompiled
# headers cost it more to load than they save, so the normal tree has none.
# The project's own headers stay out, so that editing one recompiles only the
# sources that include it.
option(KORVO_PRECOMPILE_HEADERS "Precompile the common standard and third-party headers per target (clang)" ON)
set(KORVO_PRECOMPILED_HEADERS
  <algorithm> <cmath> <filesystem> <functional> <map> <memory> <set> <sstream> <string>
  <unordered_map> <utility> <vector> <spdlog/spdlog.h>)
set(KORVO_TEST_PRECOMPILED_HEADERS <gtest/gtest.h> <gmock/gmock.h>)
if(KORVO_PRECOMPILE_HEADERS AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # Without the headers' dates in it, a precompiled header that ccache brings
  # back into a fresh clone is still accepted there.
  add_compile_options(-Xclang -fno-pch-timestamp)
endif()

# korvo_precompile_headers(<target> <header>...)
#   Precompiles the given headers for <target> when it has enough sources for
#   that to pay (building the header costs about as much as two sources).
function(korvo_precompile_headers target)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  if(KORVO_PRECOMPILE_HEADERS AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND count GREATER 2)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# korvo_library(NAME DIRS <dir>... [DEPS <target>...])
#   One static, position-independent library from every .cpp in the given
#   directories (relative to the current source directory). Headers are
#   included from the project root or from korvo.core/, e.g.
#   #include "korvo.nodes/Node.h" or #include "zimo/Server.h".
function(korvo_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  set(sources "")
  foreach(dir ${ARG_DIRS})
    file(GLOB dir_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${dir_sources})
  endforeach()
  if(NOT sources)
    # A stage not written yet still links: it is an empty library until then.
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "")
    list(APPEND sources ${stub})
  endif()
  add_library(${name} STATIC ${sources})
  # Position-independent code need not assume that a function can be replaced
  # at load time, so calls within a library inline like any other.
  target_compile_options(${name} PRIVATE -fno-semantic-interposition)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/korvo.core)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} spdlog::spdlog fmt::fmt)
  korvo_precompile_headers(${name} ${KORVO_PRECOMPILED_HEADERS})
endfunction()

# korvo_tests(NAME DIR <dir> DEPS <target>...)
#   One GoogleTest executable from every .cpp in <dir>, registered with ctest.
#   Tests run with the project root as working directory and see
#   KORVO_SOURCE_DIR for fixture files. A parameterised case is named by the
#   instantiation's name generator, never by the bytes of its parameter, so
#   test names are the same on every run. Test code is compiled without
#   optimisation, which halves its compile time; the libraries it tests keep
#   their optimisation.
function(korvo_tests name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp)
  if(NOT test_sources)
    return()
  endif()
  add_executable(${name} ${test_sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE KORVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_compile_options(${name} PRIVATE -O0)
  korvo_precompile_headers(${name} ${KORVO_PRECOMPILED_HEADERS} ${KORVO_TEST_PRECOMPILED_HEADERS})
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES)
endfunction()
