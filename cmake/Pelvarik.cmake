# Helpers shared by every folder's CMakeLists.txt.

# pel_add_folder(<folder>)
# Adds a folder the build lists (a platform layer, a subsystem, a test or benchmark area). One
# without its CMakeLists.txt stops the configure: its code would otherwise be left out unseen.
macro(pel_add_folder folder)
  if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt)
    message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${folder} has no CMakeLists.txt: every folder the "
                        "build adds needs one (pel_library, pel_test or pel_benchmark).")
  endif()
  add_subdirectory(${folder})
endmacro()

# pel_library(<name> [DEPS <targets>...])
# A static library of every .cpp in the calling folder. Include paths are relative to the
# repository root ("platform/ini/ini_file.h"). A folder without a .cpp stops the configure.
function(pel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  set(has_cpp FALSE)
  foreach(s IN LISTS srcs)
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(NOT has_cpp)
    message(FATAL_ERROR "Library ${name}: ${CMAKE_CURRENT_SOURCE_DIR} has no .cpp file.")
  endif()
  add_library(${name} STATIC ${srcs})
  set_property(GLOBAL APPEND PROPERTY PEL_LIBRARIES ${name})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES PEL_FOLDER "${folder}")
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# The test-support parts (tests/support) that `files` use: their includes of tests/support headers,
# followed through the repository's own headers.
function(pel_support_parts_of out)
  set(seen)
  set(parts)
  set(queue ${ARGN})
  while(queue)
    list(POP_FRONT queue f)
    if(f IN_LIST seen OR NOT EXISTS ${f})
      continue()
    endif()
    list(APPEND seen ${f})
    get_filename_component(dir ${f} DIRECTORY)
    file(STRINGS ${f} lines REGEX "^#include \"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" inc "${line}")
      if(inc MATCHES "^tests/support/(.+)$")
        get_property(part GLOBAL PROPERTY PEL_SUPPORT_PART_${CMAKE_MATCH_1})
        if(part)
          list(APPEND parts ${part})
        endif()
        list(APPEND queue ${PROJECT_SOURCE_DIR}/${inc})
      elseif(inc MATCHES "^tests/")
        list(APPEND queue ${PROJECT_SOURCE_DIR}/${inc})
      elseif(NOT inc MATCHES "/")
        list(APPEND queue ${dir}/${inc})
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES parts)
  set(${out} ${parts} PARENT_SCOPE)
endfunction()

# pel_main_for(<out> <main> <deps>...): `<main>_ui` (a QApplication) when the dependencies reach Qt
# Widgets, else `<main>` (a QGuiApplication).
function(pel_main_for out main)
  set(chosen ${main})
  foreach(dep IN LISTS ARGN)
    pel_transitive_links(${dep} reached)
    if(dep STREQUAL "Qt6::Widgets" OR "Qt6::Widgets" IN_LIST reached)
      set(chosen ${main}_ui)
    endif()
  endforeach()
  set(${out} ${chosen} PARENT_SCOPE)
endfunction()

# The sanitizers' options of tools/sanitizer.env, as CTest modifications of a test's environment:
# in a sanitizer build every test gets them (pel_test), so `ctest` run directly fails on a report
# as tools/sanitize.sh does. Prepended: options already in the environment come last and win.
set(PEL_SANITIZER_ENVIRONMENT)
if(PEL_SANITIZE)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/tools/sanitizer.env)
  file(STRINGS ${PROJECT_SOURCE_DIR}/tools/sanitizer.env pel_sanitizer_lines REGEX "^[A-Z][A-Z_]*=")
  foreach(line IN LISTS pel_sanitizer_lines)
    string(REPLACE "@PEL_SOURCE_DIR@" "${PROJECT_SOURCE_DIR}" line "${line}")
    string(REGEX REPLACE "^([A-Z_]+)=(.*)$" "\\1=string_prepend:\\2:" line "${line}")
    list(APPEND PEL_SANITIZER_ENVIRONMENT "${line}")
  endforeach()
  if(NOT PEL_SANITIZER_ENVIRONMENT)
    message(FATAL_ERROR "tools/sanitizer.env names no sanitizer options.")
  endif()
endif()

# pel_test(<name> [DEPS <targets>...])
# One GoogleTest executable of every .cpp in the calling folder, registered with CTest. It links
# the test-support parts its sources include and a main() with a QApplication when its libraries
# reach Qt Widgets, else with a QGuiApplication. A test with windows runs on a desktop of its own
# (tools/on_desktop.sh: Xvfb, openbox, Qt's X11 platform), as a person has one; the others run
# offscreen, where nothing is drawn for anyone.
function(pel_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT srcs MATCHES "\\.cpp")
    message(FATAL_ERROR "Test ${name}: ${CMAKE_CURRENT_SOURCE_DIR} has no .cpp file.")
  endif()
  add_executable(${name} ${srcs})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  pel_support_parts_of(parts ${srcs})
  pel_main_for(main test_main ${ARG_DEPS})
  if(main STREQUAL "test_main_ui")
    set_target_properties(${name} PROPERTIES PEL_ON_DESKTOP ON)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${main} ${parts} ${ARG_DEPS} Qt6::Test GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE PEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PEL_PROGRAM_DIR="${PEL_PROGRAM_DIR}")
  pel_test_entry(${name} ${name})
endfunction()

# pel_test_entry(<entry> <test> [ARGS <arguments>...] [ENVIRONMENT <NAME=value>...])
# A CTest entry that runs the test executable <test> of pel_test, with pel_test's environment
# (its desktop or offscreen, the sanitizers' options in a sanitizer build) and, for a further entry
# of the same executable, its own arguments and environment beside them.
function(pel_test_entry entry test)
  cmake_parse_arguments(ARG "" "" "ARGS;ENVIRONMENT" ${ARGN})
  get_target_property(on_desktop ${test} PEL_ON_DESKTOP)
  if(on_desktop)
    add_test(NAME ${entry} COMMAND ${PROJECT_SOURCE_DIR}/tools/on_desktop.sh $<TARGET_FILE:${test}> ${ARG_ARGS}
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set(environment LC_ALL=C.UTF-8 ${ARG_ENVIRONMENT})
  else()
    add_test(NAME ${entry} COMMAND ${test} ${ARG_ARGS} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set(environment QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 ${ARG_ENVIRONMENT})
  endif()
  set_tests_properties(${entry} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 600)
  if(PEL_SANITIZE)
    # A folder may append options of its own to these (tests/application).
    set_property(TEST ${entry} APPEND PROPERTY ENVIRONMENT_MODIFICATION ${PEL_SANITIZER_ENVIRONMENT})
  endif()
endfunction()

# pel_benchmark(<name> <source> [DEPS <targets>...])
# A Google Benchmark executable with the shared main() (bench/bench_main.cpp): a QApplication when
# its libraries reach Qt Widgets, else a QGuiApplication. CTest runs it once as a smoke run
# (PEL_BENCH_SMOKE: small data, one iteration), so a benchmark that crashes or whose two sides
# disagree fails the tests; its figures are taken by running it by hand.
function(pel_benchmark name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${source})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  pel_main_for(main bench_main ${ARG_DEPS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${main} ${ARG_DEPS} benchmark::benchmark)
  add_test(NAME ${name}_smoke COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  set_tests_properties(${name}_smoke PROPERTIES LABELS bench
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;PEL_BENCH_SMOKE=1" TIMEOUT 300)
endfunction()
