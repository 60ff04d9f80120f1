# anchorform_sub_build(<target> SOURCE_DIR <dir> BINARY_DIR <dir> [CMAKE_ARGS <args>...]
#                      [BYPRODUCTS <files>...])
#   A CMake project of its own, built with this tree's generator into <dir>: configured once
#   (again when <args> change), built at every build of this tree by the target <target>,
#   its own build deciding what is out of date.
#
#   What ExternalProject does for a source folder at hand, without its flaw here: CMake 3.25's
#   passes every folder through file(TO_CMAKE_PATH), which reads a ':' as the separator of a
#   search path, so a checkout whose path holds a colon could not be configured.
function(anchorform_sub_build target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SOURCE_DIR;BINARY_DIR" "CMAKE_ARGS;BYPRODUCTS")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_SOURCE_DIR OR NOT arg_BINARY_DIR)
    message(FATAL_ERROR "anchorform_sub_build(${target}): needs SOURCE_DIR and BINARY_DIR, got ${ARGN}")
  endif()
  set(cache ${arg_BINARY_DIR}/CMakeCache.txt)
  add_custom_command(OUTPUT ${cache}
    COMMAND ${CMAKE_COMMAND} -S ${arg_SOURCE_DIR} -B ${arg_BINARY_DIR} -G ${CMAKE_GENERATOR} ${arg_CMAKE_ARGS}
    COMMENT "Configuring ${target}"
    VERBATIM)
  add_custom_target(${target} ALL
    COMMAND ${CMAKE_COMMAND} --build ${arg_BINARY_DIR}
    DEPENDS ${cache}
    BYPRODUCTS ${arg_BYPRODUCTS}
    COMMENT "Building ${target}"
    VERBATIM)
endfunction()
