# Declares one program folder: the library of everything but main, the
# executables built from main.cpp over it, their install rule, and the
# program's unit and end-to-end tests. Called once from each folder's
# CMakeLists.txt, which then says only what is particular to that program.
#
#   glyph_program(<name>
#     SOURCES <file>...          the library <name>_core: everything but main.cpp
#     [LIBRARIES <target>...]    what the library links besides Allegro
#     [EXECUTABLES <exe>...]     built from main.cpp; just <name> when not given
#     [UNIT_TESTS <file>...]     <name>_unit, on Allegro's memory bitmaps
#     [UNIT_MAIN]                the unit tests bring their own main
#     [E2E_TESTS <file>...]      <name>_e2e, the real programs on private X displays
#     [TEST_LIBRARIES <target>...])  what both test executables also link
#
# Test files are named relative to the folder's tests/. The end-to-end tests
# get the path of the executable named like the folder as PROGRAM, and that of
# any other, <name>_<x>, as PROGRAM_<X>.
function(glyph_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "UNIT_MAIN" ""
                        "SOURCES;LIBRARIES;EXECUTABLES;UNIT_TESTS;E2E_TESTS;TEST_LIBRARIES")
  if(NOT arg_EXECUTABLES)
    set(arg_EXECUTABLES ${name})
  endif()

  add_library(${name}_core STATIC ${arg_SOURCES})
  target_include_directories(${name}_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name}_core PUBLIC ${arg_LIBRARIES} PkgConfig::ALLEGRO)

  set(program_paths "")
  foreach(exe ${arg_EXECUTABLES})
    add_executable(${exe} main.cpp)
    target_link_libraries(${exe} PRIVATE ${name}_core)
    if(exe STREQUAL name)
      list(APPEND program_paths "PROGRAM=\"$<TARGET_FILE:${exe}>\"")
    else()
      string(REPLACE "${name}_" "" suffix ${exe})
      string(TOUPPER ${suffix} suffix)
      list(APPEND program_paths "PROGRAM_${suffix}=\"$<TARGET_FILE:${exe}>\"")
    endif()
  endforeach()
  install(TARGETS ${arg_EXECUTABLES} RUNTIME DESTINATION bin)

  if(NOT GLYPH_TESTS)
    return()
  endif()
  if(arg_UNIT_TESTS)
    list(TRANSFORM arg_UNIT_TESTS PREPEND tests/)
    add_executable(${name}_unit ${arg_UNIT_TESTS})
    if(arg_UNIT_MAIN)
      set(gtest GTest::gtest)
    else()
      set(gtest GTest::gtest_main)
    endif()
    target_link_libraries(${name}_unit PRIVATE ${name}_core ${arg_TEST_LIBRARIES} headless ${gtest})
    gtest_discover_tests(${name}_unit TEST_PREFIX "${name}.unit." DISCOVERY_TIMEOUT 60)
  endif()
  if(arg_E2E_TESTS)
    list(TRANSFORM arg_E2E_TESTS PREPEND tests/)
    add_executable(${name}_e2e ${arg_E2E_TESTS})
    target_link_libraries(${name}_e2e PRIVATE xsession ${arg_TEST_LIBRARIES} GTest::gtest_main)
    target_compile_definitions(${name}_e2e PRIVATE ${program_paths})
    add_dependencies(${name}_e2e ${arg_EXECUTABLES})
    gtest_discover_tests(${name}_e2e TEST_PREFIX "${name}.e2e." DISCOVERY_TIMEOUT 60
                         PROPERTIES TIMEOUT 120)
  endif()
endfunction()
