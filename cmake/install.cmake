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

# The manual page, the changelog and the README (over 4 KB) gzipped as Debian expects (-n: no name or time stamp, so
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
tavik_gzipped(${PROJECT_SOURCE_DIR}/README.md readme)
add_custom_target(tavik_compressed_docs ALL DEPENDS ${compressed})

install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${readme} ${PROJECT_SOURCE_DIR}/packaging/copyright ${changelog}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# For the screen-saver daemon: its description of the hack where Debian's xscreensaver reads
# them, and the program in the daemon's hacks folder, as a relative link so that it holds under
# any prefix.
install(FILES ${PROJECT_SOURCE_DIR}/data/tavik.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)

# The desktop entries, written at install time so that they name the program where this install
# puts it (the prefix of `cmake --install --prefix`, /usr for the package): the menu's, which
# starts the whole show with no terminal, with its icon, and the one screen-saver daemons read.
# The AppStream metainfo lists the program in software centres.
function(tavik_install_entry template folder)
  install(CODE "
    set(PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${TAVIK_INSTALL_GAMESDIR}/tavik\")
    set(HACK \"\${CMAKE_INSTALL_PREFIX}/libexec/xscreensaver/tavik\")
    set(entry \"\${CMAKE_INSTALL_PREFIX}/${folder}/tavik.desktop\")
    message(STATUS \"Installing: \$ENV{DESTDIR}\${entry}\")
    configure_file(\"${template}\" \"\$ENV{DESTDIR}\${entry}\" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${entry}\")")
endfunction()
tavik_install_entry(${PROJECT_SOURCE_DIR}/data/tavik-menu.desktop ${CMAKE_INSTALL_DATADIR}/applications)
tavik_install_entry(${PROJECT_SOURCE_DIR}/data/tavik.desktop ${CMAKE_INSTALL_DATADIR}/applications/screensavers)
install(FILES ${PROJECT_SOURCE_DIR}/data/example.tavik.Tavik.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/data/tavik.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(CODE "
  set(hacks \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/libexec/xscreensaver\")
  file(MAKE_DIRECTORY \"\${hacks}\")
  file(CREATE_LINK ../../${TAVIK_INSTALL_GAMESDIR}/tavik \"\${hacks}/tavik\" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${CMAKE_INSTALL_PREFIX}/libexec/xscreensaver/tavik\")  # for the uninstall by manifest
  message(STATUS \"Installing: \${hacks}/tavik -> ../../${TAVIK_INSTALL_GAMESDIR}/tavik\")")
