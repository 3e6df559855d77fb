# Helpers that keep every library and test target alike.
#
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
endfunction()

# korvo_tests(NAME DIR <dir> DEPS <target>...)
#   One GoogleTest executable from every .cpp in <dir>, registered with ctest.
#   Tests run with the project root as working directory and see
#   KORVO_SOURCE_DIR for fixture files. A parameterised case is named by the
#   instantiation's name generator, never by the bytes of its parameter, so
#   test names are the same on every run.
function(korvo_tests name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp)
  if(NOT test_sources)
    return()
  endif()
  add_executable(${name} ${test_sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE KORVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES)
endfunction()
