# One ctest entry per GoogleTest suite: the tests of a suite run in one
# process, so what a test executable builds once per process (a program
# directory with its hashed password, the demo client) is built once per suite
# and not once per test. A failing entry's output names the failing tests.
#
# The suites are listed after each build of the executable; an executable that
# was not built shows up as one failing entry instead of silently running
# nothing.
set(QUENDO_GTEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/GTestSuitesList.cmake)

#
# A second call for the same executable needs its own LIST name; ONLY (a
# regular expression) picks the suites it registers.
function(quendo_gtest_suites target)
  cmake_parse_arguments(ARG "" "PREFIX;LIST;ONLY" "ENVIRONMENT" ${ARGN})
  set(list_name "${target}_suites${ARG_LIST}")
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${list_name}.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${list_name}_include.cmake")
  string(REPLACE ";" "|" environment "${ARG_ENVIRONMENT}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
      -DEXECUTABLE=$<TARGET_FILE:${target}>
      -DLIST_FILE=${list_file}
      -DPREFIX=${ARG_PREFIX}
      "-DONLY=${ARG_ONLY}"
      "-DENVIRONMENT=${environment}"
      -P ${QUENDO_GTEST_SUITES_SCRIPT}
    BYPRODUCTS ${list_file}
    VERBATIM)
  file(WRITE ${include_file}
    "if(EXISTS \"${list_file}\")\n"
    "  include(\"${list_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
