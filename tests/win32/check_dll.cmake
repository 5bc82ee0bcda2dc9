# Reads camdb.dll with the toolchain's binutils: the export table (undecorated names
# at fixed ordinals, nothing else), the imports (Windows system DLLs only) and the
# version resource. Run as: cmake -DDLL=... -DOBJDUMP=... -P check_dll.cmake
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
foreach(needle
    "LANGUAGE 17, 1"
    "FILEVERSION 6, 0, 0, 9" "PRODUCTVERSION 6, 0, 0, 9"
    "BLOCK \"041104B0\"" "VALUE \"Translation\", 0x411, 1200"
    "VALUE \"FileVersion\", \"6.0.0.9\"" "VALUE \"ProductVersion\", \"6.0.0.9\""
    "VALUE \"ProductName\", \"camdb\"" "VALUE \"InternalName\", \"camdb\""
    "VALUE \"OriginalFilename\", \"camdb.dll\"")
  string(FIND "${rc_text}" "${needle}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "version resource lacks ${needle}\n${rc_text}")
  endif()
endforeach()
message(STATUS "camdb.dll: 9 exports at their ordinals, system imports only, version resource 6.0.0.9")
