# Run by CTest: check_include_loops.cmake fails on a folder whose units include each other in a
# loop, naming it, also when the loop closes through a .cpp, and passes a folder without one.
#   cmake -DWORK_DIR=<scratch folder> -P check_include_loops_test.cmake
cmake_minimum_required(VERSION 3.25)

function(write_tree root)
  file(REMOVE_RECURSE ${root})
  # ARGN: file name, then its includes separated by commas, for each file.
  foreach(entry IN LISTS ARGN)
    string(REPLACE "," ";" parts "${entry}")
    list(POP_FRONT parts name)
    set(text "")
    foreach(inc IN LISTS parts)
      string(APPEND text "#include \"${inc}\"\n")
    endforeach()
    file(WRITE ${root}/${name} "${text}")
  endforeach()
endfunction()

function(run_check root out rc)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${root} -DFOLDERS=lib -P ${CMAKE_CURRENT_LIST_DIR}/check_include_loops.cmake
    OUTPUT_VARIABLE o ERROR_VARIABLE e RESULT_VARIABLE r)
  string(REGEX REPLACE "[ \t\r\n]+" " " o "${o}${e}")
  set(${out} "${o}" PARENT_SCOPE)
  set(${rc} ${r} PARENT_SCOPE)
endfunction()

# The loop closes through a .cpp; the unit outside it only leads into it.
write_tree(${WORK_DIR}/loop
  "lib/low.h,lib/top.h" "lib/top.h,lib/mid.h" "lib/mid.h" "lib/mid.cpp,lib/mid.h,lib/low.h" "lib/user.cpp,lib/top.h")
run_check(${WORK_DIR}/loop out rc)
if(rc EQUAL 0 OR NOT out MATCHES "lib: (low -> top -> mid -> low|top -> mid -> low -> top|mid -> low -> top -> mid) ")
  message(FATAL_ERROR "A loop low -> top -> mid -> low was not named (exit ${rc}): ${out}")
endif()

# The same units in an order, with includes of another folder's header of the same name.
write_tree(${WORK_DIR}/order
  "lib/low.h" "lib/top.h,lib/mid.h" "lib/mid.h,other/top.h" "lib/mid.cpp,lib/mid.h,lib/low.h" "other/top.h,lib/top.h")
run_check(${WORK_DIR}/order out rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "A folder without a loop was refused: ${out}")
endif()
message(STATUS "The include-loop check names a loop and passes an order")
