# Reads camdb.dll with the toolchain's binutils: the export table (undecorated names
# at fixed ordinals, nothing else), the imports (Windows system DLLs only), the
# version resource and image version, and the split of the debug information: the
# DLL is stripped and links to camdb.dll.debug, which describes the library's sources.
# Run as: cmake -DDLL=... -DOBJDUMP=... -DVERSION=6.0.0.9 -P check_dll.cmake
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${DLL}")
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

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
foreach(import IN LISTS imports)
  string(REPLACE "DLL Name: " "" dll "${import}")
  string(TOLOWER "${dll}" dll)
  if(NOT dll MATCHES "^(kernel32|msvcrt|ntdll|user32|advapi32)\\.dll$")
    message(FATAL_ERROR "imports a DLL that is not part of Windows: ${dll}")
  endif()
endforeach()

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

# The debug file describes the library's own sources, named relative to the source
# tree: no path of the build machine.
get_filename_component(dll_dir ${DLL} DIRECTORY)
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

message(STATUS "camdb.dll: 9 exports at their ordinals, system imports only, version resource ${VERSION}, "
  "stripped, debug information in camdb.dll.debug")
