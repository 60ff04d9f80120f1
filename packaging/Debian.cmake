# The Linux artefact: anchorform_<version>_amd64.deb, from the Linux program's install rules
# (linux/) with what Debian asks of a package besides: the copyright file and the changelog.

include(GNUInstallDirs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_NAME anchorform)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(ANCHORFORM_PACKAGE_MAINTAINER "The AnchorForm developers <maintainers@anchorform.org>"
  CACHE STRING "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ANCHORFORM_PACKAGE_MAINTAINER})
# Debian's style: a synopsis without an article, the long description in lines that fit.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "window whose text area follows every change of its size")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "AnchorForm opens one window with a multi-line text box, a single-line text
box and a button. The text area is anchored to all four sides of the window
and the other two to its top-right corner: as the window is resized,
maximised or restored, the text area grows and shrinks with it while the
others keep their size and their distance from the right edge. The layout
scales with the screen's density.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The shared libraries' packages, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# Qt loads its platform plugin at run time, so no linker sees it. The binding asks for X11's
# (xcb); where that plugin is packaged apart from Qt's GUI library, the package must depend on
# it by name.
find_program(ANCHORFORM_DPKG_QUERY dpkg-query REQUIRED)
function(anchorform_package_of file out_var)
  execute_process(COMMAND ${ANCHORFORM_DPKG_QUERY} -S ${file}
    OUTPUT_VARIABLE owner RESULT_VARIABLE result ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0 OR NOT owner MATCHES "^([^:,]+)")
    message(FATAL_ERROR "No Debian package holds ${file}: the Debian package needs Debian's Qt")
  endif()
  set(${out_var} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
function(anchorform_imported_file target out_var)
  foreach(property IMPORTED_LOCATION_RELEASE IMPORTED_LOCATION_NONE IMPORTED_LOCATION)
    get_target_property(file ${target} ${property})
    if(file)
      set(${out_var} ${file} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "Where is ${target}'s file?")
endfunction()
set(xcb_plugin ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}/platforms/libqxcb.so)
set(ANCHORFORM_XCB_PLATFORM_PLUGIN ${xcb_plugin} CACHE INTERNAL "")
anchorform_imported_file(Qt6::Gui qt_gui)
anchorform_package_of(${xcb_plugin} xcb_plugin_package)
anchorform_package_of(${qt_gui} qt_gui_package)
if(NOT xcb_plugin_package STREQUAL qt_gui_package)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS ${xcb_plugin_package})
endif()
# Wayland's plugin, for running natively on a Wayland desktop (without it, through XWayland); the form's font
# Tahoma, and the Japanese glyphs of its caption. Without them the program still runs, in
# substitute fonts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, fonts-wine, fonts-ipafont-gothic")

# Debian's copyright file: the licence in its machine-readable format (MIT is "Expat" there).
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "\n+$" "" licence "${licence}")
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REGEX REPLACE "\n" "\n " licence "${licence}")
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" _ "${licence}")
set(copyright_holder ${CMAKE_MATCH_1})
set(debian_docs ${CMAKE_CURRENT_BINARY_DIR}/debian)
file(WRITE ${debian_docs}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: AnchorForm

Files: *
Copyright: ${copyright_holder}
License: Expat
 ${licence}
")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

# A native package's changelog, written by hand; its newest entry is this version, on the day
# of the release. Compressed as Debian's tools do it: no name, no time stamp.
set(changelog ${CMAKE_CURRENT_LIST_DIR}/changelog)
file(STRINGS ${changelog} changelog_lines)
list(GET changelog_lines 0 newest)
string(REGEX MATCH "^anchorform \\(([^)]+)\\)" _ "${newest}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog: its newest entry is ${CMAKE_MATCH_1}, project() says ${PROJECT_VERSION}")
endif()
execute_process(COMMAND gzip -9nc ${changelog} OUTPUT_FILE ${debian_docs}/changelog.gz RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "gzip could not compress the changelog")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})

install(FILES ${debian_docs}/copyright ${debian_docs}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_PACKAGE_NAME})
