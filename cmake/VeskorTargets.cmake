# A sheet's time goes through many small calls between the files of the
# formula engine and the grid; their libraries are marked WHOLE_PROGRAM and
# also keep their code for link-time optimisation. The objects stay "fat", so
# that the tests link their plain code (veskor_link_parts) and only the
# program and the benchmarks, which link with veskor_link_whole_program, pay
# for the pass.
if(VESKOR_SANITIZE STREQUAL "" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU"
   AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(lto_default ON)
else()
  set(lto_default OFF)
endif()
option(VESKOR_LTO "Optimise the formula engine and the grid across files at link time" ${lto_default})

# veskor_library(NAME SOURCES... [LIBS ...]): one static library per subsystem.
function(veskor_library name)
  cmake_parse_arguments(ARG "WHOLE_PROGRAM" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  if(ARG_WHOLE_PROGRAM AND VESKOR_LTO)
    # The whole-program pass sees Qt's hash code with sizes it cannot bound
    # and warns about allocations that never happen; it takes its warnings
    # from the compile.
    target_compile_options(${name} PRIVATE -flto=auto -ffat-lto-objects -Wno-alloc-size-larger-than)
  endif()
endfunction()

# The compiler's linker plugin would run the pass for every program that links
# such an object; the tests and the tools link the objects' plain code.
function(veskor_link_parts target)
  if(VESKOR_LTO)
    target_link_options(${target} PRIVATE -fno-lto)
  endif()
endfunction()

function(veskor_link_whole_program target)
  if(VESKOR_LTO)
    target_compile_options(${target} PRIVATE -flto=auto)
    target_link_options(${target} PRIVATE -flto=auto -Wno-alloc-size-larger-than)
  endif()
endfunction()

# veskor_test(NAME SOURCES... LIBS ...): a GoogleTest program run by CTest,
# headless, with a HOME and configuration folder of its own so that no test
# ever touches the user's real settings.
function(veskor_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  veskor_link_parts(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  set(home ${CMAKE_CURRENT_BINARY_DIR}/${name}.home)
  file(MAKE_DIRECTORY ${home})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${home};XDG_CONFIG_HOME=${home}/.config;VESKOR_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    TIMEOUT 600)
endfunction()
