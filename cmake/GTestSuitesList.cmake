# Writes one add_test per suite of a GoogleTest executable (see GTestSuites.cmake).
# In: EXECUTABLE, LIST_FILE, PREFIX, ENVIRONMENT ("|"-separated NAME=VALUE),
# ONLY (a regular expression the suite names must match; empty: every suite).
string(REPLACE "|" ";" environment "${ENVIRONMENT}")
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result
  TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${result}):\n${errors}")
endif()

set(content "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # Suites start in column one and end in a dot; a typed or parameterised
  # suite carries a comment after it.
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    if(ONLY AND NOT suite MATCHES "${ONLY}")
      continue()
    endif()
    string(APPEND content
      "add_test([=[${PREFIX}${suite}]=] \"${EXECUTABLE}\" [=[--gtest_filter=${suite}.*]=])\n"
      "set_tests_properties([=[${PREFIX}${suite}]=] PROPERTIES ENVIRONMENT [=[${environment}]=])\n")
  endif()
endforeach()
file(WRITE "${LIST_FILE}" "${content}")
