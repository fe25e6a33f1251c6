# Cross-building for 64-bit Windows with Debian's mingw-w64:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The posix thread model, since the win32 one has no std::mutex or std::thread; everything
# linked in statically, so the programs need only the system's own DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TAVIK_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TAVIK_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAVIK_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TAVIK_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TAVIK_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
