# The declarations an AnchorForm executable carries for Windows (manifest, version record,
# icon) and the main form's description, all from one resource script compiled by the
# toolchain's resource compiler.
#
# anchorform_add_resources(<target>)
#   Adds the resources to <target>. The script is configured once per build tree; every
#   executable that runs the real program (the program itself, and test programs that host
#   its forms in-process) carries the same resources, since the binding finds them in the
#   executable it runs in.
include_guard(GLOBAL)

# The version record holds four numbers, and they are project()'s: all four must be there.
if(NOT PROJECT_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "project() must give the version as four numbers, not '${PROJECT_VERSION}'")
endif()

# Cached, so that the function finds them when called from any directory.
set(ANCHORFORM_RESOURCES_DIR ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "")
set(ANCHORFORM_RESOURCE_SCRIPT ${PROJECT_BINARY_DIR}/resources/AnchorForm.rc CACHE INTERNAL "")
configure_file(${ANCHORFORM_RESOURCES_DIR}/AnchorForm.rc.in ${ANCHORFORM_RESOURCE_SCRIPT} @ONLY)

# MinGW-w64's compiler driver links default-manifest.o into every program when the toolchain
# ships one. The linker drops it beside a manifest of ours only as long as it keeps its
# language-neutral tag; rather than rely on that, a toolchain that has one finds an empty object
# of that name first (the driver only takes absolute -B paths for it).
set(ANCHORFORM_NO_DEFAULT_MANIFEST "" CACHE INTERNAL "")
if(MINGW)
  execute_process(
    COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=default-manifest.o
    OUTPUT_VARIABLE _anchorform_default_manifest
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE _anchorform_result)
  if(_anchorform_result EQUAL 0 AND IS_ABSOLUTE "${_anchorform_default_manifest}"
     AND EXISTS "${_anchorform_default_manifest}")
    set(ANCHORFORM_NO_DEFAULT_MANIFEST ${PROJECT_BINARY_DIR}/resources/no-default-manifest CACHE INTERNAL "")
    file(WRITE ${ANCHORFORM_NO_DEFAULT_MANIFEST}/empty.cpp "")
    execute_process(
      COMMAND ${CMAKE_CXX_COMPILER} -c -x c++ ${ANCHORFORM_NO_DEFAULT_MANIFEST}/empty.cpp
              -o ${ANCHORFORM_NO_DEFAULT_MANIFEST}/default-manifest.o
      RESULT_VARIABLE _anchorform_result)
    if(NOT _anchorform_result EQUAL 0)
      message(FATAL_ERROR "Cannot make the object that keeps ${_anchorform_default_manifest} out")
    endif()
    message(STATUS "Keeping the toolchain's ${_anchorform_default_manifest} out of AnchorForm's programs")
  endif()
endif()

function(anchorform_add_resources target)
  target_sources(${target} PRIVATE ${ANCHORFORM_RESOURCE_SCRIPT})
  # The resource compiler reports no dependencies of its own: name the files the script pulls in.
  set_source_files_properties(${ANCHORFORM_RESOURCE_SCRIPT} PROPERTIES OBJECT_DEPENDS
    "${FORM_TFORM1};${ANCHORFORM_RESOURCES_DIR}/AnchorForm.manifest;${ANCHORFORM_RESOURCES_DIR}/AnchorForm.ico")
  add_dependencies(${target} form_resources)
  if(MSVC)
    # Microsoft's linker writes a manifest of its own unless told not to.
    target_link_options(${target} PRIVATE /MANIFEST:NO)
  endif()
  if(ANCHORFORM_NO_DEFAULT_MANIFEST)
    target_link_options(${target} PRIVATE -B${ANCHORFORM_NO_DEFAULT_MANIFEST}/)
  endif()
endfunction()
