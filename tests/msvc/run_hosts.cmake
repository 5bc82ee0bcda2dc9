# Builds the MSVC-ABI hosts in this directory against an installed camdb and runs
# them under Wine:
#
#   WINEPREFIX=<dir> cmake -DPREFIX=<installed camdb> -DWORK_DIR=<scratch> \
#     -DSOURCE_DIR=<this directory> -DWINE=wine [-DARCH=x86|x64] [-DGENERATOR=Ninja] \
#     [-DMAKE_PROGRAM=<ninja>] [-DREADOBJ=llvm-readobj-14] [-DBUILD_DIR=<camdb's Windows build tree>] \
#     -P run_hosts.cmake
#
# ARCH (default x86) picks the hosts' bitness, which must be that of the camdb in
# PREFIX; the 64-bit ones run in a 64-bit Wine prefix.
#
# With BUILD_DIR, that tree is installed into PREFIX first. Checks that
# find_package(camdb) took the package of PREFIX, that the hosts were linked
# through its camdb.lib, and that they import camdb.dll by undecorated names only
# and nothing but KERNEL32 besides; a Wine prefix that does not exist yet is made
# first, so that no host run pays for it.
cmake_minimum_required(VERSION 3.25)

foreach(required PREFIX WORK_DIR SOURCE_DIR WINE)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "run_hosts.cmake needs -D${required}=...")
  endif()
endforeach()
foreach(path PREFIX WORK_DIR SOURCE_DIR)
  cmake_path(ABSOLUTE_PATH ${path} NORMALIZE)
  string(REGEX REPLACE "(.)/$" "\\1" ${path} "${${path}}")
endforeach()
if(NOT DEFINED GENERATOR)
  set(GENERATOR Ninja)
endif()
if(NOT DEFINED ARCH)
  set(ARCH x86)
endif()
if(ARCH STREQUAL "x64")
  set(toolchain clang-cl-x86_64.cmake)
  # x64 names carry no decoration: the import symbol is __imp_ and the plain name.
  set(imported_release "__imp_RKCamDataRelease")
else()
  set(toolchain clang-cl-i686.cmake)
  set(imported_release "__imp__RKCamDataRelease@4")
endif()
if(NOT DEFINED READOBJ)
  find_program(READOBJ NAMES llvm-readobj-14 llvm-readobj REQUIRED)
endif()
if(NOT DEFINED ENV{WINEDEBUG})
  set(ENV{WINEDEBUG} -all)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/../support/run.cmake)

if(BUILD_DIR)
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})
endif()
if(DEFINED ENV{WINEPREFIX} AND NOT EXISTS $ENV{WINEPREFIX}/system.reg)
  execute_process(COMMAND ${WINE} wineboot --init INPUT_FILE /dev/null OUTPUT_QUIET ERROR_QUIET TIMEOUT 300)
endif()

set(package_dir ${PREFIX}/lib/cmake/camdb)
set(build ${WORK_DIR}/build)
file(REMOVE_RECURSE ${build})

set(configure ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -G ${GENERATOR}
  -DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/${toolchain} -DCMAKE_BUILD_TYPE=Release
  -Dcamdb_DIR=${package_dir}
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF)
if(MAKE_PROGRAM)
  list(APPEND configure -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
endif()
run(${configure})
file(STRINGS ${build}/CMakeCache.txt found_at REGEX "^camdb_DIR:")
if(NOT found_at MATCHES "=${package_dir}$")
  message(FATAL_ERROR "find_package(camdb) used another package: ${found_at}")
endif()
# camdb::camdb is linked through camdb.lib of PREFIX (lld-link rejects MinGW's
# libcamdb.dll.a at its default /SAFESEH anyway); the map files below show the
# imports came from it.
file(READ ${build}/camdb_link_file.txt link_file)
if(NOT link_file STREQUAL "${PREFIX}/lib/camdb.lib")
  message(FATAL_ERROR "the hosts link camdb::camdb through ${link_file}, not ${PREFIX}/lib/camdb.lib")
endif()
run(${CMAKE_COMMAND} --build ${build})

set(camdb_exports CDEnumCamModelName CDGetDevicePropDesc CDGetDevicePropValue RKCamDataRelease
  RKCamDataResetByConnection RKCamDataResetByID RKCamDataResetByModelName RKGetCamData RKEnumCamModelID)

# The imports of an executable as "<dll>:<symbol>" items; an import by ordinal
# has an empty symbol.
function(read_imports exe)
  run(${READOBJ} --coff-imports ${exe})
  string(REPLACE "\n" ";" lines "${run_output}")
  set(imports "")
  set(dll "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^  Name: (.+)$")
      set(dll "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  Symbol: (.*) \\([0-9]+\\)$")
      list(APPEND imports "${dll}:${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(imports "${imports}" PARENT_SCOPE)
endfunction()

# host: the camdb exports it must import ("none": it loads camdb.dll itself).
function(check_imports host required)
  read_imports(${build}/${host}.exe)
  set(from_camdb "")
  foreach(import IN LISTS imports)
    if(import MATCHES "^camdb\\.dll:(.*)$")
      if(NOT CMAKE_MATCH_1 IN_LIST camdb_exports)
        message(FATAL_ERROR "${host} imports \"${CMAKE_MATCH_1}\" from camdb.dll, not an undecorated export name")
      endif()
      list(APPEND from_camdb ${CMAKE_MATCH_1})
    elseif(NOT import MATCHES "^KERNEL32\\.dll:[A-Za-z]+$")
      message(FATAL_ERROR "${host} imports ${import}; only camdb.dll and KERNEL32.dll by name are expected")
    endif()
  endforeach()
  if(required STREQUAL "none")
    if(from_camdb)
      message(FATAL_ERROR "${host} imports camdb.dll, which it must load itself")
    endif()
  else()
    foreach(name IN LISTS required)
      if(NOT name IN_LIST from_camdb)
        message(FATAL_ERROR "${host} does not import ${name} from camdb.dll: ${imports}")
      endif()
    endforeach()
    # lld-link's map names the archive each import came from: camdb(.lib).
    file(READ ${build}/${host}.map map)
    if(NOT map MATCHES "${imported_release} +[0-9a-f]+ +camdb:camdb\\.dll")
      message(FATAL_ERROR "${host}.map does not show camdb.lib as the source of its imports")
    endif()
  endif()
endfunction()

check_imports(c_host "${camdb_exports}")
check_imports(cpp_host "RKCamDataRelease;RKCamDataResetByConnection;RKGetCamData")
check_imports(loader_host none)

# The installed (stripped, release) DLL beside the hosts, as a host ships it.
file(COPY ${PREFIX}/bin/camdb.dll DESTINATION ${build})
foreach(host c_host cpp_host loader_host)
  execute_process(COMMAND ${WINE} ${build}/${host}.exe WORKING_DIRECTORY ${build}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  string(STRIP "${out}" out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${host} failed (${rc}):\n${out}\n${err}")
  endif()
  message(STATUS "${out}")
endforeach()
