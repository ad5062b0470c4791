# cmake -DADMIN=<quendo-admin> -DOUT=<file> -P WriteManPage.cmake
# Writes quendo-admin(1) as quendo-admin itself prints it, without a display.
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND ${ADMIN} --man OUTPUT_FILE ${OUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "quendo-admin --man failed: ${result}")
endif()
