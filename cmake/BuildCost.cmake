# What keeps a build from scratch cheap, in both trees (the normal one and
# the sanitizer one): a compiler cache and the faster of the installed linkers.
include_guard(GLOBAL)
include(CheckLinkerFlag)

# ccache, unless a launcher was chosen already. Paths are hashed relative to
# the project root and the build folder's name is left out, so that a fresh
# clone in another folder compiles from the cache too. Precompiled headers
# are cached alike (they carry no date or per-build macro). The compiler's own
# dependency output stands in for a second preprocessor run on a miss.
option(KORVO_CCACHE "Compile through ccache when it is installed" ON)
find_program(KORVO_CCACHE_PROGRAM ccache)
if(KORVO_CCACHE AND KORVO_CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${KORVO_CCACHE_PROGRAM})
endif()

# lld links the test executables, with their debug information, several
# times faster than the default linker.
check_linker_flag(CXX -fuse-ld=lld KORVO_HAVE_LLD)
if(KORVO_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
