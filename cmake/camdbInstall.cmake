# Install tree: public headers; libcamdb.so with its soname links (native) or
# camdb.dll with its import library and module-definition file (Windows); a CMake
# package (find_package(camdb) gives camdb::camdb) and, natively, camdb.pc.
# Everything is relocatable: the package and the .pc find the prefix from their own
# location, so `cmake --install --prefix` anywhere works.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(CAMDB_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/camdb)

install(TARGETS camdb EXPORT camdbTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/camdb DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  COMPONENT Development
  FILES_MATCHING PATTERN "*.h" PATTERN "*.hpp")
if(CAMDB_WINDOWS)
  # camdb.lib for MSVC-ABI hosts beside MinGW's libcamdb.dll.a; the debug file
  # beside the DLL, where debuggers follow its debug link; the .def for hosts that
  # make their own import library.
  install(FILES ${CAMDB_DLL_DIR}/camdb.lib DESTINATION ${CMAKE_INSTALL_LIBDIR}
    COMPONENT Development)
  install(FILES ${CAMDB_DLL_DIR}/camdb.dll.debug DESTINATION ${CMAKE_INSTALL_BINDIR}
    COMPONENT Development)
  install(FILES ${CAMDB_DEF} DESTINATION ${CMAKE_INSTALL_BINDIR}
    COMPONENT Development)
endif()

install(EXPORT camdbTargets NAMESPACE camdb:: DESTINATION ${CAMDB_PACKAGE_DIR}
  COMPONENT Development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/camdbConfig.cmake.in
  ${PROJECT_BINARY_DIR}/camdbConfig.cmake
  INSTALL_DESTINATION ${CAMDB_PACKAGE_DIR}
  PATH_VARS CMAKE_INSTALL_LIBDIR)
# Not architecture-independent: a 64-bit host must not pick up the 32-bit DLL.
if(NOT CAMDB_WINDOWS)
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/camdbConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
else()
  # The basic file refuses a consumer of the other bitness as "6.0.0.9 (64bit)";
  # the version CMake lists with the refused packages says instead which kit that
  # consumer needs. Refused, not an error: find_package may have both kits to
  # look at, and must go on to the right one.
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/camdbConfigVersionBasic.cmake
    COMPATIBILITY SameMajorVersion)
  file(READ ${PROJECT_BINARY_DIR}/camdbConfigVersionBasic.cmake camdb_version_text)
  if(CAMDB_WINDOWS_ARCH STREQUAL "x64")
    set(camdb_bitness "camdb.dll for x64 (64-bit hosts only): this project builds for 32-bit Windows")
    set(camdb_other_kit x86)
  else()
    set(camdb_bitness "camdb.dll for x86 (32-bit hosts only): this project builds for 64-bit Windows")
    set(camdb_other_kit x64)
  endif()
  string(APPEND camdb_version_text "
# Which kit a consumer of the other bitness needs.
if(PACKAGE_VERSION_UNSUITABLE AND NOT \"\${CMAKE_SIZEOF_VOID_P}\" STREQUAL \"${CMAKE_SIZEOF_VOID_P}\")
  set(PACKAGE_VERSION \"${PROJECT_VERSION}, ${camdb_bitness} and needs the ${camdb_other_kit} kit, camdb-${PROJECT_VERSION}-windows-${camdb_other_kit}\")
endif()
")
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/camdbConfigVersion.cmake CONTENT "${camdb_version_text}")
endif()
install(FILES ${PROJECT_BINARY_DIR}/camdbConfig.cmake ${PROJECT_BINARY_DIR}/camdbConfigVersion.cmake
  DESTINATION ${CAMDB_PACKAGE_DIR} COMPONENT Development)

if(NOT CAMDB_WINDOWS)
  set(CAMDB_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  if(IS_ABSOLUTE "${CAMDB_PC_DIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
    set(CAMDB_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  else()
    # From <prefix>/<libdir>/pkgconfig back up to <prefix>: one ".." per component.
    cmake_path(SET CAMDB_PC_UP NORMALIZE "${CAMDB_PC_DIR}")
    string(REGEX REPLACE "/$" "" CAMDB_PC_UP "${CAMDB_PC_UP}")
    string(REGEX REPLACE "[^/]+" ".." CAMDB_PC_UP "${CAMDB_PC_UP}")
    set(CAMDB_PC_PREFIX "\${pcfiledir}/${CAMDB_PC_UP}")
  endif()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/camdb.pc.in ${PROJECT_BINARY_DIR}/camdb.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/camdb.pc DESTINATION ${CAMDB_PC_DIR} COMPONENT Development)
endif()
