# Cross-builds Windows programs of the MSVC ABI on Linux with LLVM 14's clang-cl
# and lld-link, with no Windows SDK and no C runtime: whatever a program needs from
# Windows it declares itself and links through import libraries it makes. Included
# by clang-cl-i686.cmake and clang-cl-x86_64.cmake, which set CAMDB_HOST_TARGET and
# CMAKE_SYSTEM_PROCESSOR first.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER clang-cl-14)
set(CMAKE_CXX_COMPILER clang-cl-14)
set(CMAKE_C_COMPILER_TARGET ${CAMDB_HOST_TARGET})
set(CMAKE_CXX_COMPILER_TARGET ${CAMDB_HOST_TARGET})
set(CMAKE_LINKER lld-link-14)
set(CMAKE_AR llvm-lib-14)
set(CMAKE_RC_COMPILER llvm-rc-14)
set(CMAKE_MT llvm-mt-14)

# There is nothing to link a test program against, so the compiler checks build a
# static library instead.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# CMake would link kernel32.lib, user32.lib ... from an SDK that is not there.
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "")
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "")
# No manifest: the programs need none, and CMake's link step then runs neither mt
# nor rc.
set(CMAKE_EXE_LINKER_FLAGS_INIT "/manifest:no")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "/manifest:no")

