# 64-bit (x64) MSVC-ABI programs (clang-cl.cmake has the rest).
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CAMDB_HOST_TARGET x86_64-pc-windows-msvc)
include(${CMAKE_CURRENT_LIST_DIR}/clang-cl.cmake)
