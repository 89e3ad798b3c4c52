# Helpers that give every target of ours the same flags, and a one-line way to declare
# facility libraries, test executables and benchmarks.

set(GUNWARD_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
if(GUNWARD_WERROR)
  list(APPEND GUNWARD_WARNINGS -Werror)
endif()

function(gunward_flags target)
  target_compile_options(${target} PRIVATE ${GUNWARD_WARNINGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  if(GUNWARD_SANITIZE)
    target_compile_options(${target} PUBLIC -fsanitize=address,undefined -fno-omit-frame-pointer
                                            -fno-sanitize-recover=undefined)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()

# Keeps the sources that exist (relative names are taken from the calling folder), so a folder
# whose files are being written still configures; a missing file is reported as a warning.
function(gunward_existing out)
  set(kept)
  foreach(src ${ARGN})
    if(IS_ABSOLUTE ${src})
      set(path ${src})
    else()
      set(path ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    if(EXISTS ${path})
      list(APPEND kept ${path})
    else()
      message(WARNING "gunward: source ${src} does not exist; left out")
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# gunward_library(NAME SOURCES... [DEPS libs...]) : a static library of ours.
function(gunward_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  gunward_existing(ARG_SOURCES ${ARG_SOURCES})
  if(NOT ARG_SOURCES)
    # A folder whose sources are still to come: an interface library keeps the build configurable.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  gunward_flags(${name})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# gunward_test(NAME SOURCES... LIBS libs...) : a GoogleTest executable registered with ctest.
function(gunward_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV" ${ARGN})
  gunward_existing(ARG_SOURCES ${ARG_SOURCES})
  if(NOT ARG_SOURCES)
    message(WARNING "gunward: test ${name} has no sources yet; left out")
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  gunward_flags(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} gunward_testkit GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0;SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;${ARG_ENV}")
endfunction()

# gunward_bench(NAME SOURCES... LIBS libs... [SMOKE args...]) : a benchmark, built with the tests
# and smoke-run by ctest with the given short arguments.
function(gunward_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;SMOKE" ${ARGN})
  gunward_existing(ARG_SOURCES ${ARG_SOURCES})
  if(NOT ARG_SOURCES)
    message(WARNING "gunward: benchmark ${name} has no sources yet; left out")
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  gunward_flags(${name})
  # Every benchmark reads its command line with CLI11 (and the helpers in bench/common).
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} CLI11::CLI11)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  if(ARG_SMOKE)
    # Smoke runs start in the build folder, so a benchmark that reads a file by a relative path fails.
    add_test(NAME smoke_${name} COMMAND ${name} ${ARG_SMOKE} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(smoke_${name} PROPERTIES
      ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0;SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null" TIMEOUT 300)
  endif()
endfunction()

# Adds every immediate sub-folder of DIR that has a CMakeLists.txt.
function(gunward_add_subfolders dir)
  file(GLOB children LIST_DIRECTORIES true ${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
