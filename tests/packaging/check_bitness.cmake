# cmake -P driver of packaging_wrong_bitness: camdb installed, then a host of the
# other bitness (OTHER_TOOLCHAIN) configured against it. find_package(camdb) must
# refuse the package and say which kit that host needs (OTHER_ARCH), before any
# link could fail on a DLL of the wrong machine.
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../support/run.cmake)

set(prefix ${WORK_DIR}/prefix)
set(host_build ${WORK_DIR}/host)
file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

execute_process(COMMAND ${CMAKE_COMMAND} -S ${HOST_SOURCE} -B ${host_build} -G ${GENERATOR}
    -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_TOOLCHAIN_FILE=${OTHER_TOOLCHAIN}
    -Dcamdb_DIR=${prefix}/${LIBDIR}/cmake/camdb
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "a host of the other bitness took the ${ARCH} package:\n${out}")
endif()
string(REGEX REPLACE "[ \n]+" " " said "${out}")
foreach(needle "camdb.dll for ${ARCH}" "needs the ${OTHER_ARCH} kit, camdb-${VERSION}-windows-${OTHER_ARCH}")
  string(FIND "${said}" "${needle}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "find_package(camdb) refused the host without saying \"${needle}\":\n${out}")
  endif()
endforeach()
string(REGEX MATCH "considered but not accepted:[^\n]*\n[^\n]*\n[^\n]*" excerpt "${out}")
message(STATUS "a host of the other bitness is told: ${excerpt}")
