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

# Unity build: the sources of a library or test executable are compiled a
# batch of up to eight at a time, each batch as one unit that includes them,
# so that the headers, templates and inline functions they share are compiled
# once per batch instead of once per source: the libraries then compile in
# about half the time. So names at file scope (static, or in an anonymous
# namespace) must differ between the sources of one target; a source that
# cannot share a unit is left out with the SKIP_UNITY_BUILD_INCLUSION source
# property, set before the target is made. The units include their sources by
# their path in the project, not an absolute one, so that a clone in another
# folder still compiles them from the compiler cache.
option(KORVO_UNITY_BUILD "Compile the sources of each library and test executable in batches, one unit per batch" ON)
set(KORVO_UNITY_BATCH_SIZE 8)

# korvo_unity_build(<target>)
#   Replaces the target's own .cpp sources by unity units (see above). Sources
#   generated into the build folder keep their own unit.
function(korvo_unity_build target)
  if(NOT KORVO_UNITY_BUILD)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(batched "")
  foreach(source ${sources})
    get_filename_component(path ${source} ABSOLUTE)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
    string(FIND "${path}" "${CMAKE_BINARY_DIR}/" in_build)
    get_source_file_property(skip ${source} SKIP_UNITY_BUILD_INCLUSION)
    if(path MATCHES "\\.cpp$" AND NOT skip AND in_build EQUAL -1 AND NOT relative MATCHES "^\\.\\./")
      list(APPEND batched ${source})
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count LESS 2)
    return()
  endif()
  # As many units as full batches need, the sources spread evenly over them.
  math(EXPR units "(${count} + ${KORVO_UNITY_BATCH_SIZE} - 1) / ${KORVO_UNITY_BATCH_SIZE}")
  set(unit_sources "")
  foreach(unit RANGE 1 ${units})
    math(EXPR first "(${unit} - 1) * ${count} / ${units}")
    math(EXPR length "${unit} * ${count} / ${units} - ${first}")
    list(SUBLIST batched ${first} ${length} batch)
    set(text "// Written by cmake/KorvoTargets.cmake: these sources compile as one unit.\n")
    foreach(source ${batch})
      get_filename_component(path ${source} ABSOLUTE)
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
      string(APPEND text "#include \"${relative}\"\n")
    endforeach()
    set(unit_source ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity/unit_${unit}.cpp)
    # Rewritten only when its list changes, so that configuring again does
    # not recompile it.
    file(CONFIGURE OUTPUT ${unit_source} CONTENT "${text}")
    list(APPEND unit_sources ${unit_source})
  endforeach()
  set_source_files_properties(${batched} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${unit_sources})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# korvo_path_constants(<target> <NAME>=<path>...)
#   Gives <target>'s sources each NAME as a C string constant. The paths are
#   defined in one generated source of the target's own and declared by a
#   header forced into its sources, so that no other compile command carries
#   the build's absolute paths: a fresh clone in another folder then still
#   finds the target's sources in the compiler cache.
function(korvo_path_constants target)
  set(header "#pragma once\n")
  set(source "")
  foreach(pair ${ARGN})
    string(FIND "${pair}" "=" at)
    string(SUBSTRING "${pair}" 0 ${at} name)
    math(EXPR after "${at} + 1")
    string(SUBSTRING "${pair}" ${after} -1 path)
    string(APPEND header "extern const char korvoPath_${name}[];\n#define ${name} korvoPath_${name}\n")
    string(APPEND source "extern const char korvoPath_${name}[] = \"${path}\";\n")
  endforeach()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_paths)
  file(GENERATE OUTPUT ${dir}/paths.h CONTENT "${header}")
  file(GENERATE OUTPUT ${dir}/paths.cpp CONTENT "${source}")
  target_sources(${target} PRIVATE ${dir}/paths.cpp)
  target_compile_options(${target} PRIVATE "SHELL:-include ${dir}/paths.h")
endfunction()

# korvo_installed_library(<target>)
#   Installs the library with the others (cmake/KorvoInstall.cmake): into
#   the prefix's lib folder, and as an imported target Korvo::<target> of
#   the CMake package, whose headers are the prefix's include/korvo.
function(korvo_installed_library target)
  set_property(GLOBAL APPEND PROPERTY KORVO_INSTALLED_LIBRARIES ${target})
  target_include_directories(${target} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/korvo>)
  target_compile_features(${target} INTERFACE cxx_std_17)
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
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
                             $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/korvo.core>)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} spdlog::spdlog fmt::fmt)
  korvo_installed_library(${name})
  korvo_precompile_headers(${name} ${KORVO_PRECOMPILED_HEADERS})
  korvo_unity_build(${name})
endfunction()

# korvo_tests(NAME DIR <dir> DEPS <target>... [PATHS <NAME>=<path>...])
#   One GoogleTest executable from every .cpp in <dir>, registered with ctest
#   one entry per test case (under the sanitizers, see korvo_test_shards).
#   Tests run with the project root as working directory and see
#   KORVO_SOURCE_DIR for fixture files, and each of PATHS by its name. A parameterised case is named by the
#   instantiation's name generator, never by the bytes of its parameter, so
#   test names are the same on every run. Test code is compiled without
#   optimisation, which halves its compile time; the libraries it tests keep
#   their optimisation.
function(korvo_tests name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;PATHS" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp)
  if(NOT test_sources)
    return()
  endif()
  add_executable(${name} ${test_sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  korvo_path_constants(${name} KORVO_SOURCE_DIR=${PROJECT_SOURCE_DIR} ${ARG_PATHS})
  target_compile_options(${name} PRIVATE -O0)
  korvo_unity_build(${name})
  # A position-dependent program needs no relocation of its own pointers at
  # start, which is most of a sanitizer test program's start-up, paid again
  # for every test case.
  target_link_options(${name} PRIVATE -no-pie)
  korvo_precompile_headers(${name} ${KORVO_PRECOMPILED_HEADERS} ${KORVO_TEST_PRECOMPILED_HEADERS})
  if(KORVO_SANITIZE)
    # No fuzz target links test code, so it goes without the fuzzers'
    # coverage hooks, a third of its compile time under the sanitizers.
    target_compile_options(${name} PRIVATE -fno-sanitize=fuzzer-no-link)
    list(LENGTH test_sources count)
    korvo_test_shards(${name} ${count})
  else()
    gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES)
  endif()
endfunction()

# korvo_test_shards(<executable> <number of test sources>)
#   The sanitizer build's ctest entries of a test executable. Under the
#   sanitizers a process costs about half a second of CPU to start, to load
#   the standard bundles and to check for leaks at its exit, more than most
#   test cases take, so there the cases do not run one process each: the
#   executable runs as GoogleTest shards, one for every eight test sources,
#   each a ctest entry named <executable>_shard<i>of<n> (or the executable's
#   own name when one is enough). Every case still runs; a failure, a
#   sanitizer report or a leak fails the shard it happens in, and the shard's
#   output names the case.
function(korvo_test_shards name sources)
  math(EXPR shards "(${sources} + 7) / 8")
  foreach(shard RANGE 1 ${shards})
    set(test ${name})
    if(shards GREATER 1)
      set(test ${name}_shard${shard}of${shards})
    endif()
    math(EXPR index "${shard} - 1")
    add_test(NAME ${test} COMMAND ${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    # The larger executables start first, so that none of them ends the run alone.
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}"
                                            COST ${sources})
  endforeach()
endfunction()
