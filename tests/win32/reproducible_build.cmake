# Builds camdb.dll twice from scratch, from two copies of the sources at different
# paths into build directories of different depth, and compares the shipped files
# byte for byte; then rebuilds one with SOURCE_DATE_EPOCH set and reads the PE
# timestamps back. The log of every configure and build is what a CI server keeps:
# it must hold neither cmake's usage text nor the environment (a variable set here
# for the purpose, or any NAME=value line of the environment the build ran in).
# Run as: cmake -DSOURCE_DIR=... -DWORK_DIR=... -DTOOLCHAIN=...
#   -DGENERATOR=... -DMAKE_PROGRAM=... -DOBJDUMP=... -P reproducible_build.cmake
cmake_minimum_required(VERSION 3.25)

set(shipped camdb.dll camdb.dll.debug camdb.lib libcamdb.dll.a)

include(${CMAKE_CURRENT_LIST_DIR}/../support/run.cmake)

# A variable no build step has a reason to print; the configure and the build
# inherit it.
set(probe_name CAMDB_BUILD_LOG_PROBE)
set(probe_value "leaked-8f3b2c")
set(ENV{${probe_name}} "${probe_value}")

# expect_clean_log(<what> <log> [VAR=value...]): fails when the log holds cmake's
# usage text, a shell's "not found", the probe, or a line NAME=value of the
# environment the step ran in (this one, and the assignments it was given).
function(expect_clean_log what log)
  execute_process(COMMAND ${CMAKE_COMMAND} -E environment OUTPUT_VARIABLE environment)
  string(REGEX MATCHALL "(^|\n)[A-Za-z_][A-Za-z0-9_]*=" names "${environment}")
  foreach(assignment IN LISTS ARGN)
    string(REGEX MATCH "^[A-Za-z_][A-Za-z0-9_]*=" name "${assignment}")
    list(APPEND names "${name}")
  endforeach()
  set(found "")
  foreach(needle "Usage" "cmake [options]" ": not found" "${probe_name}" "${probe_value}")
    string(FIND "${log}" "${needle}" at)
    if(NOT at EQUAL -1)
      list(APPEND found "\"${needle}\"")
    endif()
  endforeach()
  # The log is shown with the values withheld: it would leak them once more.
  set(shown "\n${log}")
  foreach(name IN LISTS names)
    string(STRIP "${name}" name)
    if(name AND shown MATCHES "\n${name}")
      list(APPEND found "a line ${name}...")
      string(REGEX REPLACE "\n${name}[^\n]*" "\n${name}(withheld)" shown "${shown}")
    endif()
  endforeach()
  string(REPLACE "${probe_value}" "(probe)" shown "${shown}")
  if(found)
    list(JOIN found ", " found)
    message(FATAL_ERROR "the log of ${what} holds ${found}:${shown}")
  endif()
endfunction()

# build(<source> <binary> [VAR=value...]): configures with a clean environment for
# SOURCE_DATE_EPOCH unless given, then builds the DLL and its import libraries;
# both logs clean.
function(build source binary)
  run(${CMAKE_COMMAND} -E env --unset=SOURCE_DATE_EPOCH ${ARGN}
    ${CMAKE_COMMAND} -S ${source} -B ${binary} -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
    -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_BUILD_TYPE=Release -DCAMDB_TESTS=OFF -DCAMDB_WERROR=ON)
  expect_clean_log("configuring ${binary}" "${run_output}" ${ARGN})
  run(${CMAKE_COMMAND} --build ${binary} --target camdb)
  expect_clean_log("building ${binary}" "${run_output}" ${ARGN})
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
# The second copy lies at another path, with a build tree inside it.
set(copy ${WORK_DIR}/elsewhere/camdb-src)
file(GLOB entries LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
file(MAKE_DIRECTORY ${copy})
foreach(entry IN LISTS entries)
  if(NOT entry MATCHES "^(build|\\.git)$")
    file(COPY ${SOURCE_DIR}/${entry} DESTINATION ${copy})
  endif()
endforeach()

build(${SOURCE_DIR} ${WORK_DIR}/one)
build(${copy} ${copy}/out/build-two)

foreach(file IN LISTS shipped)
  file(SHA256 ${WORK_DIR}/one/${file} first)
  file(SHA256 ${copy}/out/build-two/${file} second)
  if(NOT first STREQUAL second)
    message(FATAL_ERROR "${file} differs between two clean builds:\n  ${first}\n  ${second}")
  endif()
  message(STATUS "${file}: ${first}")
endforeach()

# expect_stamps(<dll> <header date> <export stamp>): the PE header and the export
# table carry the timestamp.
function(expect_stamps dll date stamp)
  run(${CMAKE_COMMAND} -E env TZ=UTC ${OBJDUMP} -p ${dll})
  foreach(needle "Time/Date\t\t${date}\n" "Time/Date stamp \t\t${stamp}\n")
    string(FIND "${run_output}" "${needle}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${dll} lacks \"${needle}\":\n${run_output}")
    endif()
  endforeach()
endfunction()

# Without SOURCE_DATE_EPOCH the timestamps are 0; with it, they are its value.
expect_stamps(${WORK_DIR}/one/camdb.dll "Thu Jan  1 00:00:00 1970" "0")
build(${SOURCE_DIR} ${WORK_DIR}/one SOURCE_DATE_EPOCH=1700000000)
expect_stamps(${WORK_DIR}/one/camdb.dll "Tue Nov 14 22:13:20 2023" "6553f100")
