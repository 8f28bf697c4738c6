# Run by CTest: fails when a logic library reaches Qt Widgets (see LinkRule.cmake).
file(READ ${REPORT} report)
if(report)
  message(FATAL_ERROR "Logic libraries linking windows:\n${report}")
endif()
message(STATUS "No logic library links Qt Widgets")
