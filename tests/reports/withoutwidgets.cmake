# cmake -DBINARY=<program> -P withoutwidgets.cmake
# Fails when the program loads Qt's widgets, directly or through any library
# it links (Qt's printer support, for one, brings them along).
execute_process(COMMAND ldd "${BINARY}" OUTPUT_VARIABLE libraries ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ldd ${BINARY} failed: ${errors}")
endif()
string(REGEX MATCHALL "libQt6(Widgets|PrintSupport)[^ \t\n]*" offending "${libraries}")
list(REMOVE_DUPLICATES offending)
if(offending)
  message(FATAL_ERROR "${BINARY} loads ${offending}")
endif()
