# Run by CPack's External generator: the portable zip, AnchorForm-<version>-win64.zip, of the
# files CPack has staged. CPack's own ZIP generator (CMake 3.25) stores each file's owner and
# lists the files in the order the file system returns them, so two people building the same
# commit would get different bytes; zip-files.py stores neither.
set(zip ${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.zip)
execute_process(
  COMMAND ${CPACK_ANCHORFORM_PYTHON} ${CPACK_ANCHORFORM_ZIP_FILES} ${CPACK_TEMPORARY_DIRECTORY} ${zip}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Could not pack ${CPACK_TEMPORARY_DIRECTORY} into ${zip}")
endif()
set(CPACK_EXTERNAL_BUILT_PACKAGES ${zip})
