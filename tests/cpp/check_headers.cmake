# cmake -P driver of public_headers_compile; the variables come from tests/cpp.
#
# camdb.h compiles warning-free as strict C89, C99, C++98 and C++14 (and, where
# clang-cl is found, as C and C++14 at /W4 the way an MSVC host compiles it); each
# header of the C++20 layer compiles on its own, with and without exceptions, so a
# host may include any of them first.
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
if(CLANG_CL)
  # "--" ends the options: clang-cl would read a path such as /work/... as one.
  set(msvc ${CLANG_CL} --target=i686-pc-windows-msvc /nologo /W4 /WX /Zs -I${INCLUDE_DIR})
  compiles("camdb.h as MSVC C" ${WORK_DIR}/c_header.c ${msvc} /TC --)
  compiles("camdb.h as MSVC C++14" ${WORK_DIR}/cpp_header.cpp ${msvc} /TP /std:c++14 --)
endif()

file(GLOB layer RELATIVE ${INCLUDE_DIR}/camdb ${INCLUDE_DIR}/camdb/*.hpp)
foreach(header IN LISTS layer)
  string(MAKE_C_IDENTIFIER ${header} name)
  unit(${name} ${header} cpp)
  compiles("${header} alone" ${unit_path} ${CXX_COMPILER} -std=c++20 ${strict})
  compiles("${header} alone, no exceptions" ${unit_path} ${CXX_COMPILER} -std=c++20 -fno-exceptions ${strict})
endforeach()
