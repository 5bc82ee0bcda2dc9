# cmake -P driver of public_headers_compile; the variables come from tests/cpp.
#
# camdb.h and camdb/properties.h compile warning-free as strict C89, C99, C++98 and
# C++14 (and, where clang-cl is found, as C and C++14 at /W4 the way an MSVC host
# compiles them); each header of the C++20 layer compiles on its own, with and
# without exceptions, so a host may include any of them first.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(compiles label source)
  execute_process(COMMAND ${ARGN} ${source} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
    string(REPLACE ";" " " command "${ARGN} ${source}")
    message(FATAL_ERROR "${label}: not clean (${rc}): ${command}\n${out}")
  endif()
  message(STATUS "${label}: clean")
endfunction()

# The compiler must reject source, saying `needle`.
function(refuses label needle source)
  execute_process(COMMAND ${ARGN} ${source} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(FIND "${out}" "${needle}" at)
  if(rc EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "${label}: not refused with \"${needle}\" (${rc}):\n${out}")
  endif()
  message(STATUS "${label}: refused")
endfunction()

# One translation unit that includes just `header`.
function(unit name header extension)
  file(WRITE ${WORK_DIR}/${name}.${extension} "#include \"camdb/${header}\"\n")
  set(unit_path ${WORK_DIR}/${name}.${extension} PARENT_SCOPE)
endfunction()

set(strict -Wall -Wextra -pedantic -Werror -fsyntax-only -I${INCLUDE_DIR})

unit(c_header camdb.h c)
foreach(standard c89 c99)
  compiles("camdb.h as ${standard}" ${unit_path} ${C_COMPILER} -std=${standard} ${strict})
endforeach()
unit(cpp_header camdb.h cpp)
foreach(standard c++98 c++14)
  compiles("camdb.h as ${standard}" ${unit_path} ${CXX_COMPILER} -std=${standard} ${strict})
endforeach()
# host_camera.h with its size checks, as C++11 and C++14.
unit(host_camera_header host_camera.h cpp)
foreach(standard c++11 c++14)
  compiles("host_camera.h as ${standard}" ${unit_path} ${CXX_COMPILER} -std=${standard} ${strict})
endforeach()
# "--" ends the options: clang-cl would read a path such as /work/... as one. MSVC
# hosts of both bitnesses: the headers' size checks hold for 32-bit and for x64.
set(msvc_targets i686-pc-windows-msvc x86_64-pc-windows-msvc)
if(CLANG_CL)
  foreach(target IN LISTS msvc_targets)
    set(msvc ${CLANG_CL} --target=${target} /nologo /W4 /WX /Zs -I${INCLUDE_DIR})
    compiles("camdb.h as MSVC C (${target})" ${WORK_DIR}/c_header.c ${msvc} /TC --)
    compiles("camdb.h as MSVC C++14 (${target})" ${WORK_DIR}/cpp_header.cpp ${msvc} /TP /std:c++14 --)
    compiles("host_camera.h as MSVC C++14 (${target})" ${WORK_DIR}/host_camera_header.cpp ${msvc} /TP /std:c++14 --)
  endforeach()
  # A 32-bit compiler told it is x64 gets the x64 size checks, and they fail: the
  # checks look at the target, not just at themselves.
  set(msvc ${CLANG_CL} --target=i686-pc-windows-msvc /nologo /W4 /WX /Zs -I${INCLUDE_DIR})
  refuses("camdb.h as MSVC C, 32-bit posing as x64" "x64_pointers_are_8_bytes" ${WORK_DIR}/c_header.c
    ${msvc} /D_WIN64 /TC --)
  refuses("host_camera.h as MSVC C++14, 32-bit posing as x64" "x64: 8-byte object" ${WORK_DIR}/host_camera_header.cpp
    ${msvc} /D_WIN64 /TP /std:c++14 --)
endif()

# camdb/properties.h expanded the two ways its comment shows: the rows' code, label
# and answers (every language), and their modes too (C99, C++, MSVC).
set(registry_rows "#include \"camdb/properties.h\"
#define ROW(code, label, answers, modes) {code, label, answers},
struct row { unsigned code; const char* label; int answers; };
extern const struct row rows[];
const struct row rows[] = {CAMDB_PROPERTIES(ROW)};
")
set(registry_modes "#include \"camdb/properties.h\"
#define UNPAREN(...) __VA_ARGS__
#define MODES(code, label, answers, modes) extern const long modes_##code[]; const long modes_##code[] = {-1, UNPAREN modes};
CAMDB_PROPERTIES(MODES)
")
foreach(kind rows modes)
  foreach(extension c cpp)
    file(WRITE ${WORK_DIR}/registry_${kind}.${extension} "${registry_${kind}}")
  endforeach()
endforeach()
foreach(standard c89 c99)
  compiles("properties.h rows as ${standard}" ${WORK_DIR}/registry_rows.c ${C_COMPILER} -std=${standard} ${strict})
endforeach()
compiles("properties.h modes as c99" ${WORK_DIR}/registry_modes.c ${C_COMPILER} -std=c99 ${strict})
foreach(standard c++98 c++14)
  compiles("properties.h rows as ${standard}" ${WORK_DIR}/registry_rows.cpp ${CXX_COMPILER} -std=${standard} ${strict})
endforeach()
compiles("properties.h modes as c++14" ${WORK_DIR}/registry_modes.cpp ${CXX_COMPILER} -std=c++14 ${strict})
if(CLANG_CL)
  foreach(kind rows modes)
    compiles("properties.h ${kind} as MSVC C" ${WORK_DIR}/registry_${kind}.c ${msvc} /TC --)
    compiles("properties.h ${kind} as MSVC C++14" ${WORK_DIR}/registry_${kind}.cpp ${msvc} /TP /std:c++14 --)
  endforeach()
endif()

file(GLOB layer RELATIVE ${INCLUDE_DIR}/camdb ${INCLUDE_DIR}/camdb/*.hpp)
foreach(header IN LISTS layer)
  string(MAKE_C_IDENTIFIER ${header} name)
  unit(${name} ${header} cpp)
  compiles("${header} alone" ${unit_path} ${CXX_COMPILER} -std=c++20 ${strict})
  compiles("${header} alone, no exceptions" ${unit_path} ${CXX_COMPILER} -std=c++20 -fno-exceptions ${strict})
endforeach()
