# Runs zorkat-app once in pipe mode: standard input from KEYS, standard output to a file, in a
# fresh directory; then the file the session wrote must equal EXPECTED byte for byte.
# -DAPP=... -DKEYS=... -DEXPECTED=... -DFILE_NAME=... -DWORK_DIR=... [-DEMULATOR=...]
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(
  COMMAND ${EMULATOR} ${APP}
  WORKING_DIRECTORY ${WORK_DIR}
  INPUT_FILE ${KEYS}
  OUTPUT_FILE ${WORK_DIR}/stdout.bin
  ERROR_VARIABLE errors
  RESULT_VARIABLE status
  TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "zorkat-app ended with ${status}: ${errors}")
endif()
if(NOT EXISTS ${WORK_DIR}/${FILE_NAME})
  message(FATAL_ERROR "the session wrote no ${FILE_NAME}")
endif()
file(SIZE ${WORK_DIR}/${FILE_NAME} written)
file(SIZE ${EXPECTED} wanted)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/${FILE_NAME} ${EXPECTED} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${FILE_NAME}: ${written} bytes, not the expected ${wanted}, or different bytes")
endif()
message(STATUS "${FILE_NAME}: ${written} bytes, as expected")
