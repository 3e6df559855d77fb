# The thread-sanitizer build (scripts/tsan): the engine layer and its thread
# tests under ThreadSanitizer, so that a data race between threads that share
# a simulation fails the run. It cannot share a build with the address
# sanitizer. System libraries (ODE among them) stay uninstrumented: the
# engine layer calls ODE only under a simulation's lock, which the sanitizer
# sees.
include_guard(GLOBAL)

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "KORVO_SANITIZE_THREAD needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()
if(KORVO_SANITIZE)
  message(FATAL_ERROR "KORVO_SANITIZE_THREAD and KORVO_SANITIZE cannot share a build")
endif()

add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -O1 -gline-tables-only)
add_link_options(-fsanitize=thread)
