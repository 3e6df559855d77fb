# What `cmake --install` puts under the prefix (CMAKE_INSTALL_PREFIX, or
# --prefix): the static libraries and their headers (include/korvo, the one
# folder that every include path of the build maps to), the standard bundles'
# model text, the programs, and the CMake package that find_package(Korvo
# CONFIG) reads, with an imported target Korvo::<library> for each library
# that brings its headers and the libraries it needs. The Python package
# installs from python/CMakeLists.txt.
include_guard(GLOBAL)
include(CMakePackageConfigHelpers)

set(korvo_include_dir ${CMAKE_INSTALL_INCLUDEDIR}/korvo)
set(korvo_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Korvo)

get_property(korvo_libraries GLOBAL PROPERTY KORVO_INSTALLED_LIBRARIES)
install(TARGETS ${korvo_libraries} EXPORT KorvoTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT KorvoTargets NAMESPACE Korvo:: DESTINATION ${korvo_package_dir})

# Headers, each folder at the place in include/korvo that the build's
# include paths give it: the stages of korvo.core/, the engine's folders of
# zan/ and those of ZANKorvo/ at the top, the others by their own names.
foreach(source korvo.core zan ZANKorvo zimo bundles korvo-urdf-plugin)
  set(destination ${korvo_include_dir})
  if(source MATCHES "^(zimo|bundles|korvo-urdf-plugin)$")
    set(destination ${korvo_include_dir}/${source})
  endif()
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${source}/ DESTINATION ${destination}
          FILES_MATCHING PATTERN "*.h" PATTERN "*.def" PATTERN tests EXCLUDE)
endforeach()
install(DIRECTORY ${CMAKE_BINARY_DIR}/generated/bundles/ DESTINATION ${korvo_include_dir}/bundles
        FILES_MATCHING PATTERN "*.h")
install(DIRECTORY ${CMAKE_BINARY_DIR}/zimo/generated/zimo/ DESTINATION ${korvo_include_dir}/zimo
        FILES_MATCHING PATTERN "*.h")

# The standard bundles: their configuration and model text, which a load reads.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/bundles/ DESTINATION ${KORVO_INSTALL_BUNDLE_DIR}
        FILES_MATCHING PATTERN "*.korvo")

install(TARGETS korvo_simulate korvo_view zimo_server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/KorvoConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/package/KorvoConfig.cmake
                              INSTALL_DESTINATION ${korvo_package_dir}
                              PATH_VARS KORVO_INSTALL_BUNDLE_DIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/KorvoConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/KorvoConfig.cmake ${CMAKE_BINARY_DIR}/package/KorvoConfigVersion.cmake
        DESTINATION ${korvo_package_dir})
