# camdb.dll and what ships beside it:
#   camdb.dll        stripped: no symbol table, no .debug_* sections
#   camdb.dll.debug  its debug information, found through the DLL's .gnu_debuglink
#   libcamdb.dll.a   import library for MinGW hosts
#   camdb.lib        import library for MSVC-ABI hosts (MSVC's linkers reject MinGW's
#                    import members at their default /SAFESEH)
# for 32-bit (i686) or 64-bit (x86-64) Windows, as the toolchain file says.
# The build is reproducible: the PE timestamps come from SOURCE_DATE_EPOCH (read
# at configure time) or are 0, and no path of the build machine reaches any of the
# four files.
enable_language(RC)

configure_file(${PROJECT_SOURCE_DIR}/frame/version.rc.in ${PROJECT_BINARY_DIR}/frame/version.rc @ONLY)
add_library(camdb SHARED ${CAMDB_SOURCES} ${CAMDB_FRAME_SOURCES}
  ${PROJECT_SOURCE_DIR}/frame/dllmain.cpp ${PROJECT_BINARY_DIR}/frame/version.rc)
# VERSION sets the PE image version (major.minor); the file name stays camdb.dll.
# All four files in the build root, where the test programs and camdb.exe find the DLL.
set(CAMDB_DLL_DIR ${PROJECT_BINARY_DIR})
set_target_properties(camdb PROPERTIES PREFIX "" OUTPUT_NAME camdb IMPORT_PREFIX "lib" IMPORT_SUFFIX ".dll.a"
  VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}
  RUNTIME_OUTPUT_DIRECTORY ${CAMDB_DLL_DIR} ARCHIVE_OUTPUT_DIRECTORY ${CAMDB_DLL_DIR})

# The architecture: i686, or x86-64 (PE32+, AMD64). CAMDB_WINDOWS_ARCH names the
# kit (x86 or x64); CAMDB_BINUTILS_PREFIX the toolchain's binutils.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(CAMDB_WINDOWS_ARCH x64)
  set(CAMDB_BINUTILS_PREFIX x86_64-w64-mingw32)
  set(CAMDB_LLVM_MACHINE i386:x86-64)
else()
  set(CAMDB_WINDOWS_ARCH x86)
  set(CAMDB_BINUTILS_PREFIX i686-w64-mingw32)
  set(CAMDB_LLVM_MACHINE i386)
endif()

# The tests' Wine: a prefix of this build tree's own; a 64-bit DLL needs a 64-bit
# prefix, which WINEARCH asks for where the prefix is made.
set(CAMDB_WINE_ENV WINEPREFIX=${PROJECT_BINARY_DIR}/wineprefix WINEDEBUG=-all)
if(CAMDB_WINDOWS_ARCH STREQUAL "x64")
  list(APPEND CAMDB_WINE_ENV WINEARCH=win64)
endif()

set(CAMDB_DEF ${PROJECT_SOURCE_DIR}/frame/camdb.def)
if(CAMDB_WINDOWS_ARCH STREQUAL "x64")
  # x64 has one calling convention and no @N decoration: the same names and
  # ordinals without the argument bytes. Written only when it changes, so that a
  # reconfigure does not relink.
  file(STRINGS ${CAMDB_DEF} camdb_def_lines)
  set(camdb_def_text "; Exports of the 64-bit camdb.dll: the names and ordinals of frame/camdb.def,\n; undecorated (x64 has one calling convention and no @N).\n")
  foreach(line IN LISTS camdb_def_lines)
    if(line MATCHES "^ +([A-Za-z]+)@[0-9]+ +@([0-9]+)$")
      string(LENGTH "${CMAKE_MATCH_1}" camdb_name_length)
      math(EXPR camdb_pad "30 - ${camdb_name_length}")
      string(REPEAT " " ${camdb_pad} camdb_spaces)
      string(APPEND camdb_def_text "    ${CMAKE_MATCH_1}${camdb_spaces}@${CMAKE_MATCH_2}\n")
    elseif(NOT line MATCHES "^;")
      string(APPEND camdb_def_text "${line}\n")
    endif()
  endforeach()
  set(CAMDB_DEF ${PROJECT_BINARY_DIR}/frame/camdb.def)
  if(EXISTS ${CAMDB_DEF})
    file(READ ${CAMDB_DEF} camdb_def_old)
  endif()
  if(NOT camdb_def_old STREQUAL camdb_def_text)
    file(WRITE ${CAMDB_DEF} "${camdb_def_text}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/frame/camdb.def)
endif()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(CAMDB_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  set(CAMDB_SOURCE_DATE_EPOCH 0)
endif()
# ld and objcopy write SOURCE_DATE_EPOCH, when set, as the PE and export timestamps.
set(CAMDB_DATED ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${CAMDB_SOURCE_DATE_EPOCH})

# Debug information for camdb.dll.debug, naming the sources relative to the
# source tree (frame/exports.cpp) and the build directory as ".". The binary
# directory's map comes last, so it wins where the build tree lies in the source tree.
target_compile_options(camdb PRIVATE -g
  -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
  -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
# Jump targets after an unconditional jump on 32-byte boundaries on x86, not GCC's
# 16. On i686 a table scan compares each key's length with the table at its absolute
# address, which makes the loop 21 bytes, and GCC aligns it only as such a target; at
# 16, some scans straddle a 64-byte line and take longer per key (`make bench-windows`
# measures the scans against their floors). (x64's scans are 13 bytes.) The floors of
# bench-windows/ are built with the same.
if(CAMDB_WINDOWS_ARCH STREQUAL "x86")
  set(CAMDB_CODE_ALIGNMENT -falign-jumps=32)
else()
  set(CAMDB_CODE_ALIGNMENT "")
endif()
target_compile_options(camdb PRIVATE ${CAMDB_CODE_ALIGNMENT})
# The .def fixes names and ordinals; --kill-at drops the @N of stdcall names, and
# nothing else is exported. A fixed image base: by default ld derives one from the
# output path.
target_link_options(camdb PRIVATE ${CAMDB_DEF} -Wl,--kill-at -Wl,--exclude-all-symbols
  -Wl,--disable-auto-image-base)
set_property(TARGET camdb APPEND PROPERTY LINK_DEPENDS ${CAMDB_DEF})
# The launcher is pasted in front of the link command as shell text, so it must be
# one space-separated string: a CMake list would reach the shell with its semicolons.
string(JOIN " " CAMDB_DATED_LAUNCHER ${CAMDB_DATED})
set_property(TARGET camdb PROPERTY RULE_LAUNCH_LINK "${CAMDB_DATED_LAUNCHER}")

# The linker's own import library would name the killed symbols; dlltool -k keeps
# the decorated names callers link against while importing the undecorated exports.
# Run beside the DLL with relative names: dlltool names its members after -l.
find_program(CAMDB_DLLTOOL NAMES ${CAMDB_BINUTILS_PREFIX}-dlltool REQUIRED)
find_program(CAMDB_LLVM_DLLTOOL NAMES llvm-dlltool-14 llvm-dlltool REQUIRED)
find_program(CAMDB_OBJCOPY NAMES ${CAMDB_BINUTILS_PREFIX}-objcopy REQUIRED)
add_custom_command(TARGET camdb POST_BUILD
  COMMAND ${CAMDB_DLLTOOL} -k -d ${CAMDB_DEF} -D camdb.dll -l libcamdb.dll.a
  COMMAND ${CAMDB_LLVM_DLLTOOL} -m ${CAMDB_LLVM_MACHINE} -k -d ${CAMDB_DEF} -D camdb.dll -l camdb.lib
  COMMAND ${CAMDB_DATED} ${CAMDB_OBJCOPY} --only-keep-debug camdb.dll camdb.dll.debug
  COMMAND ${CAMDB_DATED} ${CAMDB_OBJCOPY} --strip-all --add-gnu-debuglink=camdb.dll.debug camdb.dll
  WORKING_DIRECTORY ${CAMDB_DLL_DIR}
  BYPRODUCTS ${CAMDB_DLL_DIR}/camdb.lib ${CAMDB_DLL_DIR}/camdb.dll.debug
  VERBATIM)
