# The resources of tavik.exe and tavik.scr: one icon (drawn by make_icon.py), the version of the
# project, and a manifest (common controls 6, per-monitor DPI awareness). Included where the
# programs are made; the RC language is enabled there.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(TAVIK_ICON ${PROJECT_BINARY_DIR}/tavik.ico)
add_custom_command(OUTPUT ${TAVIK_ICON}
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/make_icon.py ${TAVIK_ICON}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/make_icon.py
  COMMENT "tavik.ico")
# The installer takes the icon too.
add_custom_target(tavik-icon DEPENDS ${TAVIK_ICON})

# `target`'s resources; `file` is the name it is installed as.
function(tavik_windows_resources target file description)
  set(TAVIK_RESOURCE_FILE ${file})
  set(TAVIK_RESOURCE_NAME ${file})
  set(TAVIK_RESOURCE_DESCRIPTION ${description})
  set(TAVIK_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${file}.manifest)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${file}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/tavik.manifest.in ${TAVIK_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/tavik.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${TAVIK_ICON};${TAVIK_MANIFEST}")
  target_sources(${target} PRIVATE ${rc})
  add_dependencies(${target} tavik-icon)
endfunction()
