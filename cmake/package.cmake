# The Debian package, made by `cpack -G DEB` in a build folder: what `cmake --install` puts
# under /usr, with its dependencies computed by dpkg-shlibdeps.
set(TAVIK_PACKAGE_MAINTAINER "tavik maintainers <maintainers@users.noreply.c-seed-0cc45f0f.example>"
    CACHE STRING "Maintainer field of the Debian package")

# The changelog's newest entry names the version the package says it is.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^tavik \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry is not for version ${PROJECT_VERSION}: ${newest}")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TAVIK_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# CPack writes the summary as the first line of the description; this is the rest.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen saver from the early 1990s PC")
# Lines under 80 columns, for the 80x25 terminals Debian still writes for.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "A small screen saver written for a PC of the early 1990s, re-created as a"
  "native program on an SDL2 window and the terminal it is started from."
  ""
  "An intro in 320x200 with 256 colours grows two red bars and fades in a"
  "welcome text, then waits for a line of input ended by Enter, drawn black on"
  "black. For ever after, in 640x480 with 16 colours, it draws random dots,"
  "lines, fans of lines from the corners, bursts, boxes and circles, in a new"
  "random palette each pass, at the pace of the display adapter of its time."
  "The first key closes the window and leaves the author's farewell text in the"
  "terminal.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The daemon it is a hack for, which the package does not need.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xscreensaver)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_remake.cmake)
set(CPACK_TAVIK_CHANGELOG ${PROJECT_SOURCE_DIR}/packaging/changelog)

include(CPack)
