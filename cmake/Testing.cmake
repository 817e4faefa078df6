include(GoogleTest)
enable_testing()

# bl_add_test(name SOURCES a_test.cc ... LIBS lib ... [LABELS l ...] [LOCKS r ...] [APART])
# One test program per module; each case is its own ctest entry so ctest -j spreads them, and
# NAME.one_process runs all of them in one process.
# LOCKS names shared things the cases must not touch at the same time as other
# programs' cases (for example "keyring" for the fixed entry "session_cookies_v2").
# APART: no one-process run, for programs whose cases each start the host window on a display
# of their own (a second such start in one process crashes inside GTK), and for a program whose
# shared state is not yet mended (its CMakeLists says which).
function(bl_add_test name)
  cmake_parse_arguments(T "APART" "" "SOURCES;LIBS;LABELS;LOCKS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} bl_test_main bl_warnings)
  # Text is laid out in the bundled fonts, found under the build folder's bundle.
  add_dependencies(${name} bundle_assets)
  set(props LABELS "${T_LABELS}" TIMEOUT 300)
  if(T_LOCKS)
    list(APPEND props RESOURCE_LOCK "${T_LOCKS}")
  endif()
  # Listing a program's cases can take seconds on a loaded machine or under the sanitizers.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  # The whole program once more in one process, as a person running it would: state one case
  # leaves behind (a singleton, a task still running, a global setting) fails the next case here.
  # Started first (COST), since it runs longest.
  if(T_APART)
    return()
  endif()
  add_test(NAME ${name}.one_process COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(${name}.one_process PROPERTIES TIMEOUT 1200 COST 10000)
  if(T_LABELS)
    set_tests_properties(${name}.one_process PROPERTIES LABELS "${T_LABELS}")
  endif()
  if(T_LOCKS)
    set_tests_properties(${name}.one_process PROPERTIES RESOURCE_LOCK "${T_LOCKS}")
  endif()
endfunction()

# Adds every direct subfolder of the current folder that has its own CMakeLists.txt,
# so a new module needs no edit of the parent's list.
function(bl_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# bl_add_plugin(name SOURCES ...): a plug-in shared library in the bundle's lib/.
function(bl_add_plugin name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${P_SOURCES})
  set_target_properties(${name} PROPERTIES BUILD_RPATH "\$ORIGIN" CXX_VISIBILITY_PRESET hidden)
  target_link_libraries(${name} PRIVATE ${P_LIBS} bl_runtime bl_warnings)
endfunction()
