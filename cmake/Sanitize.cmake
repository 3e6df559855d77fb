# The sanitizer build (scripts/sanitize): every target of the tree under
# AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer, so that any
# memory error, undefined behaviour or leak fails its test. The code is also
# instrumented for coverage, so that the fuzz targets in fuzz/ link against
# the very same libraries (test executables leave it out: see korvo_tests).
include_guard(GLOBAL)

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "KORVO_SANITIZE needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()

set(KORVO_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all)
add_compile_options(${KORVO_SANITIZERS} -fsanitize=fuzzer-no-link -fno-omit-frame-pointer)
add_link_options(${KORVO_SANITIZERS})
# Tests whose measure the sanitizer's own memory would distort ask for it.
add_compile_definitions(KORVO_ASAN=1)
# Optimised as the sanitizers' makers advise, a third cheaper to compile than
# the normal tree's level, with line tables enough for every report's stack.
add_compile_options(-O1 -gline-tables-only)
