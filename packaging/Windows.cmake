# The Windows artefacts: AnchorForm-<version>-win64.zip, the portable program, and
# AnchorForm-<version>-win64-setup.exe, an installer made by NSIS (which runs on Linux too).
# Both hold the same three files: the program (static: no DLL beside it), the licence and a
# short read-me, with Windows line ends.

install(TARGETS AnchorForm RUNTIME DESTINATION .)
foreach(text IN ITEMS ${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_LIST_DIR}/README.txt)
  get_filename_component(name ${text} NAME)
  configure_file(${text} ${CMAKE_CURRENT_BINARY_DIR}/windows/${name} @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/windows/${name} DESTINATION .)
endforeach()

# The zip is made by a script of ours through CPack's External generator (Zip.cmake says why).
set(CPACK_GENERATOR "External;NSIS")
set(CPACK_EXTERNAL_REQUESTED_VERSIONS 1.0)
set(CPACK_EXTERNAL_ENABLE_STAGING ON)
set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/Zip.cmake)
# Debian's python3 (and so Debian's zlib, which compresses the zip), not whichever Python a
# builder has first on PATH.
find_program(ANCHORFORM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(CPACK_ANCHORFORM_PYTHON ${ANCHORFORM_PYTHON3})
set(CPACK_ANCHORFORM_ZIP_FILES ${CMAKE_CURRENT_LIST_DIR}/zip-files.py)
set(CPACK_SYSTEM_NAME win64)

# The installer is 64-bit: the program is, and a 32-bit installer would write the 32-bit
# registry view and Program Files (x86). CPack splits the arguments at blanks, so the one in
# NSIS's command is escaped.
set(CPACK_NSIS_EXECUTABLE_PRE_ARGUMENTS "-XTarget\\ amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME AnchorForm)
set(CPACK_NSIS_DISPLAY_NAME AnchorForm)
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/resources/AnchorForm.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/resources/AnchorForm.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME AnchorForm.exe)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
# The same installer from the same files: it keeps no file's time (the installed files get
# the time they are installed), and the uninstaller deletes the files in this order, not in
# the order the file system listed them to CPack.
set(CPACK_NSIS_DEFINES "SetDateSave off")
set(CPACK_NSIS_DELETE_FILES "  Delete \"$INSTDIR\\AnchorForm.exe\"
  Delete \"$INSTDIR\\LICENSE\"
  Delete \"$INSTDIR\\README.txt\"")

# The Start-menu shortcut. CPack's own (CPACK_PACKAGE_EXECUTABLES) points into a bin folder;
# this one points at the program where it is, with its first icon group, MAINICON.
set(CPACK_NSIS_CREATE_ICONS_EXTRA
  "  CreateShortCut \"$SMPROGRAMS\\$STARTMENU_FOLDER\\AnchorForm.lnk\" \"$INSTDIR\\AnchorForm.exe\" \"\" \"$INSTDIR\\AnchorForm.exe\" 0")
# Runs in the uninstaller after the vendor's key for this program is gone: the vendor's own
# key goes too, when nothing else of it is left.
set(CPACK_NSIS_DELETE_ICONS_EXTRA
  "  Delete \"$SMPROGRAMS\\$MUI_TEMP\\AnchorForm.lnk\"
  DeleteRegKey /ifempty SHCTX \"Software\\${CPACK_PACKAGE_VENDOR}\"")
# The size Windows' list of programs shows, measured where the files landed.
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS
  "  !include FileFunc.nsh
  \${GetSize} \"$INSTDIR\" \"/S=0K\" $0 $1 $2
  WriteRegDWORD SHCTX \"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}\" \"EstimatedSize\" \"$0\"")
