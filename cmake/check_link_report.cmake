# Run by CTest: fails when a library breaks the layering rules (see LinkRule.cmake).
file(READ ${REPORT} report)
if(report)
  message(FATAL_ERROR "Libraries breaking the layering rules:\n${report}")
endif()
message(STATUS "Every library links in the build order, and no logic library links Qt Widgets")
