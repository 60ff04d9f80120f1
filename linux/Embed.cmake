# What a Linux AnchorForm executable carries inside, as Qt resources: data resources the
# binding finds by name (":/rcdata/<NAME>", the counterpart of Windows' RCDATA) and the
# window's icon (":/icons/AnchorForm-<size>.rgba").
include_guard(GLOBAL)

find_package(Python3 REQUIRED COMPONENTS Interpreter)

# anchorform_make_icons(<dir> <png-var> <window-var>)
#   Draws the icon in every size of the Windows icon, from the same script, into <dir>;
#   sets <png-var> to the PNG files (for the icon theme), <window-var> to the window's sizes
#   as uncompressed pixels (the program reads them at every start: nothing to decode).
function(anchorform_make_icons dir png_var window_var)
  set(sizes 16 24 32 48 256)
  set(pngs "")
  set(rgbas "")
  set(window "")
  foreach(size IN LISTS sizes)
    list(APPEND pngs ${dir}/AnchorForm-${size}.png)
    list(APPEND rgbas ${dir}/AnchorForm-${size}.rgba)
    if(size LESS_EQUAL 48)
      list(APPEND window ${dir}/AnchorForm-${size}.rgba)
    endif()
  endforeach()
  set(script ${PROJECT_SOURCE_DIR}/resources/icon/make_icon.py)
  add_custom_command(
    OUTPUT ${pngs} ${rgbas}
    COMMAND ${Python3_EXECUTABLE} ${script} --ico ${dir}/AnchorForm.ico --png-dir ${dir} --rgba-dir ${dir}
    DEPENDS ${script}
    COMMENT "Drawing the application icon"
    VERBATIM)
  add_custom_target(anchorform_icons DEPENDS ${pngs} ${rgbas})
  set(${png_var} ${pngs} PARENT_SCOPE)
  set(${window_var} ${window} PARENT_SCOPE)
endfunction()

# anchorform_embed(<target> [RCDATA <NAME>=<file>...] [ICONS <file>...])
#   Compiles the files into <target> with Qt's resource compiler.
function(anchorform_embed target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "RCDATA;ICONS")
  set(qrc ${CMAKE_CURRENT_BINARY_DIR}/${target}.qrc)
  set(cpp ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  set(depends "")
  set(entries "")
  foreach(item IN LISTS arg_RCDATA)
    string(REGEX MATCH "^([^=]+)=(.+)$" _ "${item}")
    if(NOT CMAKE_MATCH_1 OR NOT CMAKE_MATCH_2)
      message(FATAL_ERROR "anchorform_embed(${target}): RCDATA wants NAME=file, not ${item}")
    endif()
    string(APPEND entries "    <file alias=\"rcdata/${CMAKE_MATCH_1}\">${CMAKE_MATCH_2}</file>\n")
    list(APPEND depends ${CMAKE_MATCH_2})
  endforeach()
  foreach(icon IN LISTS arg_ICONS)
    get_filename_component(name ${icon} NAME)
    string(APPEND entries "    <file alias=\"icons/${name}\">${icon}</file>\n")
    list(APPEND depends ${icon})
  endforeach()
  file(CONFIGURE OUTPUT ${qrc} CONTENT "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/\">\n${entries}  </qresource>\n</RCC>\n")
  # No compression: the form description is small, and start-up should not pay to inflate it.
  # The first format: later ones store each file's modification time (or SOURCE_DATE_EPOCH),
  # which nothing reads and which would make the program differ from one build tree to another.
  add_custom_command(
    OUTPUT ${cpp}
    COMMAND Qt6::rcc --name ${target} --no-compress --format-version 1 --output ${cpp} ${qrc}
    DEPENDS ${qrc} ${depends} Qt6::rcc
    COMMENT "Embedding the resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${cpp})
  # Generated C++: Qt's own style, not held to our warnings.
  set_source_files_properties(${cpp} PROPERTIES SKIP_AUTOGEN ON COMPILE_OPTIONS "-w")
  if(arg_ICONS)
    add_dependencies(${target} anchorform_icons)
  endif()
endfunction()
