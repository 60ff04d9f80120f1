# What a Linux AnchorForm executable carries inside, as Qt resources: data resources the
# binding finds by name (":/rcdata/<NAME>", the counterpart of Windows' RCDATA) and the
# application icon (":/icons/*.png").
include_guard(GLOBAL)

find_package(Python3 REQUIRED COMPONENTS Interpreter)

# anchorform_make_icons(<dir> <out-var>)
#   Draws the icon in every size of the Windows icon, from the same script, into <dir>;
#   sets <out-var> to the PNG files.
function(anchorform_make_icons dir out_var)
  set(sizes 16 24 32 48 256)
  set(pngs "")
  foreach(size IN LISTS sizes)
    list(APPEND pngs ${dir}/AnchorForm-${size}.png)
  endforeach()
  set(script ${PROJECT_SOURCE_DIR}/resources/icon/make_icon.py)
  add_custom_command(
    OUTPUT ${pngs}
    COMMAND ${Python3_EXECUTABLE} ${script} --ico ${dir}/AnchorForm.ico --png-dir ${dir}
    DEPENDS ${script}
    COMMENT "Drawing the application icon"
    VERBATIM)
  add_custom_target(anchorform_icons DEPENDS ${pngs})
  set(${out_var} ${pngs} PARENT_SCOPE)
endfunction()

# anchorform_embed(<target> [RCDATA <NAME>=<file>...] [ICONS <png>...])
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
  foreach(png IN LISTS arg_ICONS)
    get_filename_component(name ${png} NAME)
    string(APPEND entries "    <file alias=\"icons/${name}\">${png}</file>\n")
    list(APPEND depends ${png})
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
