# Cross-compiling the 64-bit Windows DLL (PE32+, AMD64) with Debian's MinGW-w64
# toolchain, from the same sources as the 32-bit one. The posix-thread compilers:
# GoogleTest needs std::mutex, which the win32-thread ones lack.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# ONLY would look for a package of CMAKE_PREFIX_PATH under the MinGW root alone; a
# prefix given there (an unzipped camdb kit, say) is a Windows tree of its own, so
# it is a root too, and find_package(camdb) finds its lib/cmake/camdb the usual way.
list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
if(DEFINED ENV{CMAKE_PREFIX_PATH})
  cmake_path(CONVERT "$ENV{CMAKE_PREFIX_PATH}" TO_CMAKE_PATH_LIST _camdb_env_prefixes)
  list(APPEND CMAKE_FIND_ROOT_PATH ${_camdb_env_prefixes})
  unset(_camdb_env_prefixes)
endif()

# Debian's wine picks the 64-bit loader for a PE32+ program; the prefix it runs in
# must be a 64-bit one (WINEARCH=win64), kept apart from the 32-bit build's.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
