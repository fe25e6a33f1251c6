# What `cmake --install` puts under the prefix: the program, its manual page and its documents.
# Debian keeps games and screen savers in games/ and their manual pages in section 6.
include(GNUInstallDirs)
set(TAVIK_INSTALL_GAMESDIR games CACHE STRING "Folder under the prefix that receives the program")

if(NOT TARGET tavik)
  return()
endif()

install(TARGETS tavik RUNTIME DESTINATION ${TAVIK_INSTALL_GAMESDIR})
# A stripped install (`--strip`, and cpack) also drops the .comment and .note sections, as
# Debian's own packages do; CMake's strip alone leaves them.
if(CMAKE_STRIP)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TAVIK_INSTALL_GAMESDIR}/tavik\")
    endif()")
endif()

# The manual page and the changelog gzipped as Debian expects (-n: no name or time stamp, so
# the package is the same for the same sources); man finds a .gz page everywhere.
find_program(TAVIK_GZIP gzip)
set(compressed)
# Sets `var` to the file to install for `source`.
function(tavik_gzipped source var)
  get_filename_component(name ${source} NAME)
  set(out ${PROJECT_BINARY_DIR}/installed/${name})
  if(TAVIK_GZIP)
    add_custom_command(OUTPUT ${out}.gz
                       COMMAND ${CMAKE_COMMAND} -E copy ${source} ${out}
                       COMMAND ${TAVIK_GZIP} -9nf ${out}
                       DEPENDS ${source} VERBATIM)
    set(out ${out}.gz)
  else()
    configure_file(${source} ${out} COPYONLY)
  endif()
  set(compressed ${compressed} ${out} PARENT_SCOPE)
  set(${var} ${out} PARENT_SCOPE)
endfunction()
tavik_gzipped(${PROJECT_SOURCE_DIR}/man/tavik.6 man_page)
tavik_gzipped(${PROJECT_SOURCE_DIR}/packaging/changelog changelog)
add_custom_target(tavik_compressed_docs ALL DEPENDS ${compressed})

install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/copyright ${changelog}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# For the screen-saver daemon: its description of the hack where Debian's xscreensaver reads
# them, the desktop entry that other daemons read, and the program in the daemon's hacks folder,
# as a relative link so that it holds under any prefix.
install(FILES ${PROJECT_SOURCE_DIR}/data/tavik.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
install(FILES ${PROJECT_SOURCE_DIR}/data/tavik.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers)
install(CODE "
  set(hacks \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/libexec/xscreensaver\")
  file(MAKE_DIRECTORY \"\${hacks}\")
  file(CREATE_LINK ../../${TAVIK_INSTALL_GAMESDIR}/tavik \"\${hacks}/tavik\" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${CMAKE_INSTALL_PREFIX}/libexec/xscreensaver/tavik\")  # for the uninstall by manifest
  message(STATUS \"Installing: \${hacks}/tavik -> ../../${TAVIK_INSTALL_GAMESDIR}/tavik\")")
