# Reads camdb.dll with the toolchain's binutils: the machine (ARCH x86: PE32 i386,
# x64: PE32+ AMD64), the export table (undecorated names at fixed ordinals, nothing
# else), the imports (Windows system DLLs only), the version resource and image
# version, on x64 the unwind information of every function, and the split of the
# debug information: the DLL is stripped and links to camdb.dll.debug, which
# describes the library's sources.
# Run as: cmake -DDLL=... -DOBJDUMP=... -DVERSION=6.0.0.9 -DARCH=x86|x64 -P check_dll.cmake
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${DLL}")
endif()

if(NOT DEFINED ARCH)
  set(ARCH x86)
endif()
# A 64-bit host cannot load a 32-bit DLL, nor the other way round.
execute_process(COMMAND ${OBJDUMP} -f ${DLL} OUTPUT_VARIABLE header)
if(ARCH STREQUAL "x64")
  set(format "file format pei-x86-64")
  set(magic "Magic\t\t\t020b\t\\(PE32\\+\\)")
else()
  set(format "file format pei-i386")
  set(magic "Magic\t\t\t010b\t\\(PE32\\)")
endif()
if(NOT header MATCHES "${format}" OR NOT dump MATCHES "${magic}")
  message(FATAL_ERROR "${DLL} is not the ${ARCH} DLL (${format}, ${magic}):\n${header}")
endif()

set(expected
  "1 CDEnumCamModelName" "2 CDGetDevicePropDesc" "3 CDGetDevicePropValue" "4 RKCamDataRelease"
  "5 RKCamDataResetByConnection" "6 RKCamDataResetByID" "7 RKCamDataResetByModelName"
  "8 RKGetCamData" "9 RKEnumCamModelID")

# "[Ordinal/Name Pointer] Table" lines look like "\t[   7] RKGetCamData", the index
# being ordinal - base (base 1).
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n([^\n]+\n)+" table "${dump}")
string(REGEX MATCHALL "\\[ *([0-9]+)\\] ([^\n]+)" rows "${table}")
set(found "")
foreach(row IN LISTS rows)
  string(REGEX REPLACE "\\[ *([0-9]+)\\] ([^\n]+)" "\\1;\\2" parts "${row}")
  list(GET parts 0 index)
  list(GET parts 1 name)
  string(STRIP "${name}" name)
  math(EXPR ordinal "${index} + 1")
  list(APPEND found "${ordinal} ${name}")
endforeach()
list(SORT found COMPARE NATURAL)
list(SORT expected COMPARE NATURAL)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "exports differ\n  expected: ${expected}\n  found:    ${found}")
endif()
if(NOT dump MATCHES "Ordinal Base 1")
  message(FATAL_ERROR "ordinal base is not 1")
endif()

# The runtime is linked in statically: what is left is Windows' own KERNEL32 and msvcrt.
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
set(imported "")
foreach(import IN LISTS imports)
  string(REPLACE "DLL Name: " "" dll "${import}")
  string(TOLOWER "${dll}" dll)
  list(APPEND imported "${dll}")
endforeach()
list(SORT imported)
if(NOT imported STREQUAL "kernel32.dll;msvcrt.dll")
  message(FATAL_ERROR "camdb.dll imports ${imported}, not KERNEL32 and msvcrt only")
endif()

get_filename_component(bindir ${OBJDUMP} DIRECTORY)
get_filename_component(objdump_name ${OBJDUMP} NAME)
string(REPLACE "objdump" "windres" windres_name "${objdump_name}")
find_program(WINDRES NAMES ${windres_name} HINTS ${bindir} REQUIRED)
execute_process(COMMAND ${WINDRES} -i ${DLL} -O rc OUTPUT_VARIABLE rc_text RESULT_VARIABLE rc)
string(REPLACE "." ", " version_words "${VERSION}")
foreach(needle
    "LANGUAGE 17, 1"
    "FILEVERSION ${version_words}" "PRODUCTVERSION ${version_words}"
    "BLOCK \"041104B0\"" "VALUE \"Translation\", 0x411, 1200"
    "VALUE \"FileVersion\", \"${VERSION}\"" "VALUE \"ProductVersion\", \"${VERSION}\""
    "VALUE \"ProductName\", \"camdb\"" "VALUE \"InternalName\", \"camdb\""
    "VALUE \"OriginalFilename\", \"camdb.dll\"")
  string(FIND "${rc_text}" "${needle}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "version resource lacks ${needle}\n${rc_text}")
  endif()
endforeach()

# The PE image version is major.minor of the same version.
string(REGEX MATCH "^([0-9]+)\\.([0-9]+)" image_version "${VERSION}")
string(REGEX MATCH "MajorImageVersion\t([0-9]+)\nMinorImageVersion\t([0-9]+)" _ "${dump}")
if(NOT "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}" STREQUAL image_version)
  message(FATAL_ERROR "image version is ${CMAKE_MATCH_1}.${CMAKE_MATCH_2}, not ${image_version}")
endif()

# Stripped: no symbol table and no DWARF; a debug link to camdb.dll.debug instead.
execute_process(COMMAND ${OBJDUMP} -h -t ${DLL} OUTPUT_VARIABLE sections RESULT_VARIABLE rc)
if(sections MATCHES " (\\.debug_[a-z_]+) ")
  message(FATAL_ERROR "camdb.dll holds the debug section ${CMAKE_MATCH_1}")
endif()
if(NOT sections MATCHES "SYMBOL TABLE:\nno symbols")
  message(FATAL_ERROR "camdb.dll holds a symbol table:\n${sections}")
endif()
execute_process(COMMAND ${OBJDUMP} -s -j .gnu_debuglink ${DLL} OUTPUT_VARIABLE link RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT link MATCHES "camdb\\.dll\\.debug")
  message(FATAL_ERROR "camdb.dll has no debug link to camdb.dll.debug:\n${link}")
endif()

# x64 unwinds through tables, not frame pointers: a function without a .pdata
# entry takes down the host's exception handling or a debugger's stack walk when
# it is on the stack. Every function of the DLL (from camdb.dll.debug's symbol
# table) must lie in an entry's range, but for the msvcrt import thunks (a bare
# jump, whose __imp_ pointer the table also holds), which need none.
get_filename_component(dll_dir ${DLL} DIRECTORY)
if(ARCH STREQUAL "x64")
  execute_process(COMMAND ${OBJDUMP} -h ${DLL} OUTPUT_VARIABLE headers)
  if(NOT headers MATCHES " \\.pdata " OR NOT headers MATCHES " \\.xdata ")
    message(FATAL_ERROR "camdb.dll has no .pdata/.xdata:\n${headers}")
  endif()
  string(REGEX MATCH " \\.text +[0-9a-f]+ +([0-9a-f]+) " _ "${headers}")
  math(EXPR text_at "0x${CMAKE_MATCH_1}")
  string(REGEX MATCHALL "\n [0-9a-f]+:\t[0-9a-f]+ [0-9a-f]+ [0-9a-f]+" entries "${dump}")
  set(ranges "")
  foreach(entry IN LISTS entries)
    string(REGEX MATCH ":\t([0-9a-f]+) ([0-9a-f]+) " _ "${entry}")
    math(EXPR begin "0x${CMAKE_MATCH_1}")
    math(EXPR end "0x${CMAKE_MATCH_2}")
    list(APPEND ranges "${begin}:${end}")
  endforeach()
  execute_process(COMMAND ${OBJDUMP} -t camdb.dll.debug WORKING_DIRECTORY ${dll_dir} OUTPUT_VARIABLE symbols)
  string(REGEX MATCHALL "\\(sec  1\\)\\(fl 0x00\\)\\(ty   20\\)\\(scl +[0-9]+\\) \\(nx [0-9]\\) 0x[0-9a-f]+ [^\n]+"
    functions "${symbols}")
  list(LENGTH functions function_count)
  if(function_count LESS 100)
    message(FATAL_ERROR "camdb.dll.debug lists only ${function_count} functions")
  endif()
  set(unwound 0)
  set(bare "")
  foreach(function IN LISTS functions)
    string(REGEX MATCH " 0x([0-9a-f]+) ([^\n]+)$" _ "${function}")
    set(name "${CMAKE_MATCH_2}")
    math(EXPR at "${text_at} + 0x${CMAKE_MATCH_1}")
    set(covered FALSE)
    foreach(range IN LISTS ranges)
      string(REPLACE ":" ";" range "${range}")
      list(GET range 0 begin)
      list(GET range 1 end)
      if(at GREATER_EQUAL begin AND at LESS end)
        set(covered TRUE)
        break()
      endif()
    endforeach()
    if(covered)
      math(EXPR unwound "${unwound} + 1")
    elseif(NOT symbols MATCHES " __imp_${name}\n")
      list(APPEND bare "${name}")
    endif()
  endforeach()
  if(bare)
    message(FATAL_ERROR "functions of camdb.dll without unwind information: ${bare}")
  endif()
  set(unwind_note ", unwind information for ${unwound} functions")
endif()

# The debug file describes the library's own sources, named relative to the source
# tree: no path of the build machine.
execute_process(COMMAND ${OBJDUMP} --dwarf=info --dwarf=rawline camdb.dll.debug WORKING_DIRECTORY ${dll_dir}
  OUTPUT_VARIABLE dwarf ERROR_QUIET RESULT_VARIABLE rc)
string(REGEX MATCHALL "DW_AT_name[^\n]*: ([a-z_/]+\\.cpp)\n" units "${dwarf}")
foreach(source frame/exports.cpp frame/dllmain.cpp base/memory.cpp camdata/catalogue.cpp items/queries.cpp
    live/connection.cpp props/dispatch.cpp)
  if(NOT units MATCHES ": ${source}\n")
    message(FATAL_ERROR "camdb.dll.debug has no compile unit ${source}; units: ${units}")
  endif()
endforeach()
foreach(path ${SOURCE_DIR} ${BINARY_DIR})
  string(FIND "${dwarf}" "${path}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "camdb.dll.debug names the build machine's path ${path}")
  endif()
endforeach()

message(STATUS "camdb.dll (${ARCH}): 9 exports at their ordinals, system imports only, version resource ${VERSION}, "
  "stripped, debug information in camdb.dll.debug${unwind_note}")
