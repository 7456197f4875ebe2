# Helpers shared by every folder: one library per folder, one test program per folder.

function(roomevac_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wold-style-cast
                                           -Woverloaded-virtual)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wshadow=compatible-local)
  endif()
  if(ROOMEVAC_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(ROOMEVAC_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# roomevac_library(NAME name ALIAS Ns::alias SOURCES ... DEPS ...)
# Headers are included as "folder/Header.h" relative to src/.
function(roomevac_library)
  cmake_parse_arguments(ARG "" "NAME;ALIAS" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${ARG_NAME} STATIC ${ARG_SOURCES})
  target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  roomevac_warnings(${ARG_NAME})
  if(ARG_ALIAS)
    add_library(${ARG_ALIAS} ALIAS ${ARG_NAME})
  endif()
endfunction()

# roomevac_left_out(WHAT REASON): tests that need the desktop, left out of this build; the list with
# the reasons goes to tests-left-out.txt in the build folder and to the configure output.
function(roomevac_left_out what reason)
  set_property(GLOBAL APPEND PROPERTY ROOMEVAC_LEFT_OUT "${what}: ${reason}")
endfunction()

function(roomevac_write_left_out)
  get_property(left_out GLOBAL PROPERTY ROOMEVAC_LEFT_OUT)
  list(JOIN left_out "\n" text)
  file(WRITE ${PROJECT_BINARY_DIR}/tests-left-out.txt "${text}\n")
  foreach(line IN LISTS left_out)
    message(STATUS "Left out of this build: ${line}")
  endforeach()
endfunction()

# Test programs under Emscripten run in node on the real file system.
function(roomevac_node_program target)
  if(EMSCRIPTEN)
    target_link_options(${target} PRIVATE ${ROOMEVAC_NODE_LINK_OPTIONS})
  endif()
endfunction()

# The unit test programs that draw nothing, and only what they link: what the coverage preset builds.
if(ROOMEVAC_BUILD_TESTS)
  add_custom_target(roomevac_unit_tests_no_gl)
endif()

# roomevac_test(NAME name SOURCES ... DEPS ... [DESKTOP reason] [GL])
# DESKTOP: the program needs the desktop (labelled `desktop`); without it, it is left out with the reason.
# GL: some of its cases draw and skip without a GL context (labelled `gl`; CI fails such a skip where
# EGL works).
function(roomevac_test)
  cmake_parse_arguments(ARG "GL" "NAME;DESKTOP" "SOURCES;DEPS" ${ARGN})
  set(labels unit)
  if(ARG_GL)
    list(APPEND labels gl)
  endif()
  if(ARG_DESKTOP)
    if(NOT ROOMEVAC_DESKTOP)
      roomevac_left_out(${ARG_NAME} "${ARG_DESKTOP}")
      return()
    endif()
    list(APPEND labels desktop)
  endif()
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  if(NOT ARG_GL)
    add_dependencies(roomevac_unit_tests_no_gl ${ARG_NAME})
  endif()
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  roomevac_warnings(${ARG_NAME})
  roomevac_node_program(${ARG_NAME})
  # A case the browser build cannot run says why and reports SKIPPED.
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60 TEST_LIST ${ARG_NAME}_TESTS
                       PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  # Discovery's PROPERTIES cannot carry a list (a second label would be read as a property's name), so
  # the labels are set once the tests are known.
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_labels.cmake
       "foreach(test IN LISTS ${ARG_NAME}_TESTS)\n  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${labels}\")\nendforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_labels.cmake)
endfunction()
