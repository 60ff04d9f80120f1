# anchorform_leaking_copies(<binding> <out_var> <kind>...)
#   Copies of AnchorForm that leak on purpose, one for each kind, for the leak checks to show
#   what they catch: AnchorForm-<kind> in the folder leaking/ of the current build folder.
#   Each is the program's own objects, linked as the program is, and one hook of the tests'
#   (leaking/<kind>.cpp beside the caller) that leaks its kind of thing from inside the
#   running program. Taking the objects rather than the program's sources keeps the copies
#   the program, whatever its target comes to hold. <out_var> receives the copies' names.
function(anchorform_leaking_copies binding out_var)
  get_target_property(gui AnchorForm WIN32_EXECUTABLE)
  set(copies)
  foreach(kind IN LISTS ARGN)
    add_executable(AnchorForm-${kind} leaking/${kind}.cpp $<TARGET_OBJECTS:AnchorForm>)
    target_include_directories(AnchorForm-${kind} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(AnchorForm-${kind} PRIVATE app_program forms ${binding} anchorform_warnings)
    target_link_options(AnchorForm-${kind} PRIVATE $<TARGET_PROPERTY:AnchorForm,LINK_OPTIONS>)
    set_target_properties(AnchorForm-${kind} PROPERTIES
      WIN32_EXECUTABLE "${gui}"
      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/leaking)
    list(APPEND copies AnchorForm-${kind})
  endforeach()
  set(${out_var} ${copies} PARENT_SCOPE)
endfunction()
