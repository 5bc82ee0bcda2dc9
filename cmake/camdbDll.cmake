# camdb.dll and what ships beside it:
#   camdb.dll        stripped: no symbol table, no .debug_* sections
#   camdb.dll.debug  its debug information, found through the DLL's .gnu_debuglink
#   libcamdb.dll.a   import library for MinGW hosts
#   camdb.lib        import library for MSVC-ABI hosts (MSVC's linkers reject MinGW's
#                    import members at their default /SAFESEH)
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

set(CAMDB_DEF ${PROJECT_SOURCE_DIR}/frame/camdb.def)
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
find_program(CAMDB_DLLTOOL NAMES i686-w64-mingw32-dlltool REQUIRED)
find_program(CAMDB_LLVM_DLLTOOL NAMES llvm-dlltool-14 llvm-dlltool REQUIRED)
find_program(CAMDB_OBJCOPY NAMES i686-w64-mingw32-objcopy REQUIRED)
add_custom_command(TARGET camdb POST_BUILD
  COMMAND ${CAMDB_DLLTOOL} -k -d ${CAMDB_DEF} -D camdb.dll -l libcamdb.dll.a
  COMMAND ${CAMDB_LLVM_DLLTOOL} -m i386 -k -d ${CAMDB_DEF} -D camdb.dll -l camdb.lib
  COMMAND ${CAMDB_DATED} ${CAMDB_OBJCOPY} --only-keep-debug camdb.dll camdb.dll.debug
  COMMAND ${CAMDB_DATED} ${CAMDB_OBJCOPY} --strip-all --add-gnu-debuglink=camdb.dll.debug camdb.dll
  WORKING_DIRECTORY ${CAMDB_DLL_DIR}
  BYPRODUCTS ${CAMDB_DLL_DIR}/camdb.lib ${CAMDB_DLL_DIR}/camdb.dll.debug
  VERBATIM)
