# ls_add_library(<name> SOURCES ... DEPS ...): library ls_<name> (alias ls::<name>),
# include/ public and src/ private, and ls::<name>_internal, the library with its src/,
# for the tests, fuzz targets and benchmarks that reach its private headers. Without
# SOURCES it is an interface library.
function(ls_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(ARG_SOURCES)
    add_library(ls_${name} STATIC ${ARG_SOURCES})
    target_include_directories(ls_${name}
      PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
      PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(ls_${name} PUBLIC ${ARG_DEPS} PRIVATE ls_warnings)
    add_library(ls_${name}_internal INTERFACE)
    target_include_directories(ls_${name}_internal INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(ls_${name}_internal INTERFACE ls_${name})
    add_library(ls::${name}_internal ALIAS ls_${name}_internal)
  else()
    add_library(ls_${name} INTERFACE)
    target_include_directories(ls_${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(ls_${name} INTERFACE ${ARG_DEPS})
  endif()
  add_library(ls::${name} ALIAS ls_${name})
endfunction()

# ls_add_test(<name> SOURCES ... DEPS ... [DEFINITIONS ...]): a GoogleTest executable,
# built with LS_BUILD_TESTS, compiled with the given definitions and linked with DEPS; its
# cases are registered one by one with CTest.
function(ls_add_test name)
  if(NOT LS_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;DEFINITIONS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest_main ls_warnings)
  target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
