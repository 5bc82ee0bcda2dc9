# Cross-compiling the 32-bit Windows DLL with Debian's MinGW-w64 toolchain.
# The posix-thread compilers: GoogleTest needs std::mutex, which the win32-thread ones lack.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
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

set(CMAKE_CROSSCOMPILING_EMULATOR wine)
