# Checks a Windows program or DLL with objdump: with EXPORTS given, its
# export table names exactly those functions, undecorated; its import table
# names only DLLs that come with Windows itself, so it loads on a machine
# without MinGW's runtime.
#   cmake -DOBJDUMP=x86_64-w64-mingw32-objdump -DFILE=VyxOrvane.dll
#         [-DEXPORTS=plugMain;SetLogCallback] -P CheckWindowsModule.cmake
cmake_minimum_required(VERSION 3.20)

set(systemDlls
  kernel32.dll user32.dll gdi32.dll opengl32.dll msvcrt.dll advapi32.dll shell32.dll
  ole32.dll oleaut32.dll windowscodecs.dll)

execute_process(COMMAND ${OBJDUMP} -p ${FILE} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} cannot read ${FILE}")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" importLines "${dump}")
set(imports "")
foreach(line IN LISTS importLines)
  string(REGEX REPLACE "DLL Name: " "" dll "${line}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" dll)
  list(APPEND imports ${dll})
  if(NOT dll IN_LIST systemDlls)
    message(FATAL_ERROR "${FILE} imports ${dll}, which is not part of Windows")
  endif()
endforeach()
message(STATUS "${FILE} imports: ${imports}")

if(DEFINED EXPORTS)
  # The name table lists one "[   n] name" line per exported function.
  string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n((\t\\[[ 0-9]+\\] [^\n]+\n)*)" table "${dump}")
  string(REGEX MATCHALL "[^\n]+" lines "${CMAKE_MATCH_1}")
  set(exported "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[^]]*\\] " "" name "${line}")
    list(APPEND exported ${name})
  endforeach()
  list(SORT exported)
  set(wanted ${EXPORTS})
  list(SORT wanted)
  if(NOT exported STREQUAL wanted)
    message(FATAL_ERROR "${FILE} exports [${exported}], expected exactly [${wanted}]")
  endif()
  message(STATUS "${FILE} exports: ${exported}")
endif()
