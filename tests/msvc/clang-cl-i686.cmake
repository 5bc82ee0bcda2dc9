# 32-bit MSVC-ABI programs (clang-cl.cmake has the rest).
set(CMAKE_SYSTEM_PROCESSOR X86)
set(CAMDB_HOST_TARGET i686-pc-windows-msvc)
include(${CMAKE_CURRENT_LIST_DIR}/clang-cl.cmake)
