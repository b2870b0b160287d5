# Regenerates the folding table into OUTPUT and compares it with the CHECKED_IN one.
if(NOT EXISTS "${UNICODE_DATA}")
  message("SKIP: ${UNICODE_DATA} is missing (Debian package unicode-data)")
  return()
endif()
execute_process(COMMAND "${GENERATOR}" "${UNICODE_DATA}" "${OUTPUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "foldtable failed (${status})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUTPUT}" "${CHECKED_IN}" RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "${CHECKED_IN} is not what foldtable makes of ${UNICODE_DATA}: compare with ${OUTPUT}, "
                      "and copy it over if the change is meant")
endif()
