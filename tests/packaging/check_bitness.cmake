# cmake -P driver of packaging_wrong_bitness: camdb installed, then hosts of the
# other bitness configured against it: a MinGW one (OTHER_TOOLCHAIN) and the
# MSVC-ABI ones (MSVC_SOURCE with OTHER_MSVC_TOOLCHAIN). find_package(camdb) must
# refuse the package and say which kit that host needs (OTHER_ARCH), before any
# link could fail on a DLL of the wrong machine.
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../support/run.cmake)

set(prefix ${WORK_DIR}/prefix)
set(host_build ${WORK_DIR}/host)
file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# refused(<label> <source> <toolchain>): configuring the project at source with
# toolchain against the installed package fails, naming the kit it needs.
function(refused label source toolchain)
  set(build ${WORK_DIR}/${label})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${source} -B ${build} -G ${GENERATOR}
      -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_TOOLCHAIN_FILE=${toolchain}
      -Dcamdb_DIR=${prefix}/${LIBDIR}/cmake/camdb
      -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${label}: a host of the other bitness took the ${ARCH} package:\n${out}")
  endif()
  string(REGEX REPLACE "[ \n]+" " " said "${out}")
  foreach(needle "camdb.dll for ${ARCH}" "needs the ${OTHER_ARCH} kit, camdb-${VERSION}-windows-${OTHER_ARCH}")
    string(FIND "${said}" "${needle}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${label}: find_package(camdb) refused the host without saying \"${needle}\":\n${out}")
    endif()
  endforeach()
  string(REGEX MATCH "considered but not accepted:[^\n]*\n[^\n]*\n[^\n]*" excerpt "${out}")
  message(STATUS "${label}, of the other bitness, is told: ${excerpt}")
endfunction()

# A MinGW host, and the MSVC-ABI hosts (clang-cl) of tests/msvc.
refused(mingw_host ${HOST_SOURCE} ${OTHER_TOOLCHAIN})
refused(msvc_hosts ${MSVC_SOURCE} ${OTHER_MSVC_TOOLCHAIN})
