# Prints the version that CPack gives the packages of a configured build tree, as CPack itself
# reads it: from the tree's CPackConfig.cmake, which takes it from project().
#
#   cmake -D CPACK_CONFIG=build/<preset>/CPackConfig.cmake -P scripts/lib/package-version.cmake
if(NOT EXISTS "${CPACK_CONFIG}")
  message(FATAL_ERROR "package-version: no CPack configuration '${CPACK_CONFIG}' (is the preset configured?)")
endif()
include("${CPACK_CONFIG}")
if(NOT CPACK_PACKAGE_VERSION)
  message(FATAL_ERROR "package-version: ${CPACK_CONFIG} sets no CPACK_PACKAGE_VERSION")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${CPACK_PACKAGE_VERSION}")
