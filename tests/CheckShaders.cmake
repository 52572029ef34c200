# Runs the Khronos reference compiler over every program the plugin compiles:
# drivers differ in how strictly they read GLSL, and Mesa accepts things that
# stricter compilers (macOS above all) reject.
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
execute_process(COMMAND "${DUMP}" "${OUT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "could not write the shader sources")
endif()
file(GLOB fragments "${OUT}/*.frag")
list(LENGTH fragments count)
if(count EQUAL 0)
  message(FATAL_ERROR "no shader sources were written")
endif()
set(failed "")
foreach(fragment IN LISTS fragments)
  string(REGEX REPLACE "\\.frag$" ".vert" vertex "${fragment}")
  # -l links both stages, as the driver does.
  execute_process(COMMAND "${VALIDATOR}" -l "${vertex}" "${fragment}"
                  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message("${output}")
    list(APPEND failed "${fragment}")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "rejected by ${VALIDATOR}: ${failed}")
endif()
message(STATUS "${count} programs pass ${VALIDATOR}")
