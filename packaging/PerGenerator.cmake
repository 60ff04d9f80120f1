# Read by CPack once per generator: the installer is named for what it is.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}-setup")
elseif(CPACK_GENERATOR STREQUAL "External")
  # The zip holds the program's files themselves, not a folder of them.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()
