# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the POSIX
# threads flavour, for std::thread) and running the results under wine:
#   cmake -S host/win32 -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KELUMO_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${KELUMO_MINGW_TRIPLE}-gcc-posix ${KELUMO_MINGW_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${KELUMO_MINGW_TRIPLE}-g++-posix ${KELUMO_MINGW_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${KELUMO_MINGW_TRIPLE}-windres REQUIRED)

# Headers and libraries of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${KELUMO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest and add_custom_command run the Windows programs through wine. Debian's
# wine64 package alone puts its loader in /usr/lib/wine; the wine package adds
# the wrapper in /usr/bin.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(KELUMO_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
  if(KELUMO_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${KELUMO_WINE})
  endif()
endif()
