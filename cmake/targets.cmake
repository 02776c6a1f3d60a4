# The functions that a module's CMakeLists.txt is written with. All three take:
#
#   SOURCES  files and folders. A folder gives every .cpp and .rc file below it, but for those in
#            the other system's sub-folders (windows/ or linux/).
#   EXCLUDE  files and folders to leave out of these.
#   PRIVATE  libraries to link.
#   WINDOWS  libraries to link on Windows only.
#   LINUX    libraries to link on Linux only.
#   NEEDS    targets to build first: generated files, programs that a test starts.

set(NIMBRALE_TARGET_KEYWORDS SOURCES EXCLUDE PRIVATE WINDOWS LINUX NEEDS)

# A virtual screen for a test. Without -noreset the server starts afresh whenever its last client
# leaves, and a program that connects in that moment finds no display.
set(NIMBRALE_VIRTUAL_SCREEN
  xvfb-run --auto-servernum "--server-args=-screen 0 1280x1024x24 -noreset")

# A static library. PUBLIC names the libraries that its headers use. It is built when something
# links it.
function(nimbrale_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PUBLIC;${NIMBRALE_TARGET_KEYWORDS}")
  add_library(${name} STATIC EXCLUDE_FROM_ALL)
  target_link_libraries(${name} PUBLIC ${arg_PUBLIC})
  _nimbrale_fill_target(${name})
endfunction()

# A program in bin/. WINDOWED: it has no console on Windows. ON_DEMAND: a plain build leaves it out.
function(nimbrale_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "WINDOWED;ON_DEMAND" "" "${NIMBRALE_TARGET_KEYWORDS}")
  add_executable(${name})
  set_target_properties(${name} PROPERTIES
    WIN32_EXECUTABLE ${arg_WINDOWED} EXCLUDE_FROM_ALL ${arg_ON_DEMAND})
  _nimbrale_fill_target(${name})
endfunction()

# A GoogleTest program in bin/, known to CTest and labelled with its own name and its module's.
#
#   SHARDS   how many processes share its cases (1). Wine starts too slowly for a process a case.
#   ALONE    no other test runs meanwhile: for those that change what a whole machine shares.
#   DISPLAY  on Linux each process gets a virtual screen and a session bus. Wine always has a screen.
#   WRAPPER  a script of the build machine that is given the program's command line to run.
function(nimbrale_tests name)
  cmake_parse_arguments(PARSE_ARGV 1 arg
    "ALONE;DISPLAY" "SHARDS;WRAPPER" "${NIMBRALE_TARGET_KEYWORDS}")
  if(NOT arg_SHARDS)
    set(arg_SHARDS 1)
  endif()

  add_executable(${name} EXCLUDE_FROM_ALL)
  _nimbrale_fill_target(${name})
  target_link_libraries(${name} PRIVATE test_support deps::gtest_main)

  _nimbrale_label_test(labels ${name} ${name})

  set(command ${name})
  if(arg_WRAPPER)
    cmake_path(ABSOLUTE_PATH arg_WRAPPER)
    set(command ${arg_WRAPPER} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}>)
  elseif(arg_DISPLAY AND NOT WIN32)
    set(command ${NIMBRALE_VIRTUAL_SCREEN} dbus-run-session -- $<TARGET_FILE:${name}>)
  endif()

  foreach(shard RANGE 1 ${arg_SHARDS})
    math(EXPR index "${shard} - 1")
    add_test(NAME ${name}.${shard} COMMAND ${command})
    set_tests_properties(${name}.${shard} PROPERTIES
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${arg_SHARDS};GTEST_SHARD_INDEX=${index}"
      LABELS "${labels}"
      RUN_SERIAL ${arg_ALONE})
  endforeach()
endfunction()

# A test that is a script of the build machine: COMMAND is its path and its arguments. NEEDS and
# ALONE are as above; DISPLAY gives it a virtual screen, but no session bus.
function(nimbrale_script_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "ALONE;DISPLAY" "" "COMMAND;NEEDS")
  _nimbrale_label_test(labels ${name} ${arg_NEEDS})
  set(command ${CMAKE_CURRENT_SOURCE_DIR}/${arg_COMMAND})
  if(arg_DISPLAY)
    list(PREPEND command ${NIMBRALE_VIRTUAL_SCREEN})
  endif()
  add_test(NAME ${name} COMMAND ${command})
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" RUN_SERIAL ${arg_ALONE})
endfunction()

# Gives a test's labels. The target tests-LABEL builds what the tests with that label run, which for
# this one are the remaining arguments.
function(_nimbrale_label_test result name)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX MATCH "^[^/]+" module ${folder})
  foreach(label all ${module} ${name})
    if(NOT TARGET tests-${label})
      add_custom_target(tests-${label})
    endif()
    add_dependencies(tests-${label} ${ARGN})
  endforeach()
  set(${result} ${module} ${name} PARENT_SCOPE)
endfunction()

# Applies the common keywords, which the caller has parsed.
function(_nimbrale_fill_target name)
  _nimbrale_list_sources(sources ${arg_SOURCES})
  _nimbrale_list_sources(excluded ${arg_EXCLUDE})
  list(REMOVE_ITEM sources ${excluded})
  # CMake refuses a target without a file, which a folder of headers would be.
  target_sources(${name} PRIVATE ${sources} ${CMAKE_CURRENT_LIST_FILE})
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)

  if(WIN32)
    target_link_libraries(${name} PRIVATE ${arg_PRIVATE} ${arg_WINDOWS})
  else()
    target_link_libraries(${name} PRIVATE ${arg_PRIVATE} ${arg_LINUX})
  endif()
  if(arg_NEEDS)
    add_dependencies(${name} ${arg_NEEDS})
  endif()
endfunction()

function(_nimbrale_list_sources result)
  if(WIN32)
    set(other_system linux)
  else()
    set(other_system windows)
  endif()

  set(sources)
  foreach(path IN LISTS ARGN)
    cmake_path(HAS_EXTENSION path is_file)
    if(is_file)
      list(APPEND sources ${path})
    else()
      file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
           ${path}/*.cpp ${path}/*.rc)
      list(FILTER found EXCLUDE REGEX "(^|/)${other_system}/")
      list(APPEND sources ${found})
    endif()
  endforeach()
  set(${result} ${sources} PARENT_SCOPE)
endfunction()
