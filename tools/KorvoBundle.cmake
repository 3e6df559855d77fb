# korvo_generated_bundle(<Bundle> ROOT <dir> GENERATED_DIR <dir> PREFIX <prefix>)
#
# Generates the classes of the bundle <ROOT>/<Bundle> from its model text
# (every .korvo file below it) into <GENERATED_DIR>/bundles/<Bundle>/ and
# compiles them with the hand-written .cpp files below <ROOT>/<Bundle> into
# the static library <PREFIX><Bundle>. It also writes the SWIG interface of
# the bundle's Python module, <Bundle>.i, which imports <Bundle>Bases.i
# (python/CMakeLists.txt builds the modules). The bundles it builds on are those its
# config.korvo lists as dependencies (their libraries are <PREFIX><Dependency>);
# what the generator needs beyond the model text is in <Bundle>/bundlegen.txt.
include_guard(GLOBAL)

# The names in the "dependencies: [...]" line of a config.korvo. The generator
# checks them against what the loading context reads from the same file.
function(korvo_bundle_dependencies out config)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${config})
  file(STRINGS ${config} lines REGEX "^[ \t]*dependencies[ \t]*:")
  string(REGEX MATCHALL "\"[^\"]*\"" quoted "${lines}")
  string(REPLACE "\"" "" names "${quoted}")
  set(${out} ${names} PARENT_SCOPE)
endfunction()

function(korvo_generated_bundle name)
  cmake_parse_arguments(ARG "" "ROOT;GENERATED_DIR;PREFIX" "" ${ARGN})
  set(dir ${ARG_ROOT}/${name})
  set(out ${ARG_GENERATED_DIR}/bundles/${name})
  file(GLOB_RECURSE model_text CONFIGURE_DEPENDS ${dir}/*.korvo)
  file(GLOB_RECURSE hand_written CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB facts CONFIGURE_DEPENDS ${dir}/bundlegen.txt)
  korvo_bundle_dependencies(dependencies ${dir}/config.korvo)
  set(dependency_text "")
  set(depends_args "")
  set(dependency_targets "")
  foreach(dependency ${dependencies})
    file(GLOB_RECURSE text CONFIGURE_DEPENDS ${ARG_ROOT}/${dependency}/*.korvo)
    list(APPEND dependency_text ${text})
    list(APPEND depends_args --depends ${dependency})
    list(APPEND dependency_targets ${ARG_PREFIX}${dependency})
  endforeach()

  add_custom_command(
    OUTPUT ${out}/${name}.h ${out}/bundle.cpp ${out}/${name}.i ${out}/${name}Bases.i
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    COMMAND korvo_bundlegen --bundles-root ${ARG_ROOT} --bundle ${name} ${depends_args}
            --header ${out}/${name}.h --source ${out}/bundle.cpp
            --swig ${out}/${name}.i --swig-bases ${out}/${name}Bases.i
    DEPENDS korvo_bundlegen ${model_text} ${dependency_text} ${facts}
    COMMENT "Generating the ${name} bundle classes"
    VERBATIM)

  set(target ${ARG_PREFIX}${name})
  add_library(${target} STATIC ${out}/bundle.cpp ${out}/${name}.h ${hand_written})
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
                             $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/korvo.core> $<BUILD_INTERFACE:${ARG_GENERATED_DIR}>)
  target_link_libraries(${target} PUBLIC ${dependency_targets} korvo_runtime spdlog::spdlog fmt::fmt)
  korvo_precompile_headers(${target} ${KORVO_PRECOMPILED_HEADERS})
  korvo_unity_build(${target})
endfunction()
