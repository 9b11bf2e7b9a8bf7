# Helpers that keep the per-subsystem targets uniform: a library takes every
# source of its folder and its sub-folders, so adding a file needs no edit here,
# except the sub-folders named after EXCLUDE (last, after the links), which are
# libraries of their own; ALSO names further folders under src/ that it takes whole.

function(mx_library name folder)
  cmake_parse_arguments(MX_LIB "" "" "EXCLUDE;ALSO" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  foreach(more ${MX_LIB_ALSO})
    file(GLOB_RECURSE more_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${more}/*.cpp)
    list(APPEND srcs ${more_srcs})
  endforeach()
  foreach(sub ${MX_LIB_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "/src/${folder}/${sub}/")
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${MX_LIB_UNPARSED_ARGUMENTS})
endfunction()

# One test executable per source folder under tests/, each source a group of cases.
# Optional LABEL name gives its cases a ctest label of their own.
function(mx_tests folder)
  cmake_parse_arguments(MX_TESTS "" "LABEL;PROCESSORS" "" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" exe "test_${folder}")
  add_executable(${exe} ${srcs})
  target_link_libraries(${exe} PRIVATE mx_test_support GTest::gtest GTest::gmock ${MX_TESTS_UNPARSED_ARGUMENTS})
  # GoogleTest's header and the standard headers most tests use cost more to parse than most
  # test sources: each program parses them once.
  if(MX_PCH)
    target_precompile_headers(${exe} PRIVATE ${MX_TEST_PCH_HEADERS})
    # Without the timestamp in the header file, ccache can reuse the objects built against it.
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      target_compile_options(${exe} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    endif()
  endif()
  # Under the sanitizers a test's own code is checked as well unoptimised, and builds three
  # times faster so; the libraries it tests keep their optimisation.
  if(MX_SANITIZE)
    target_compile_options(${exe} PRIVATE -O0)
  endif()
  # The environment goes through an env launcher: gtest_discover_tests splits a
  # list-valued ENVIRONMENT property into separate arguments and keeps only the first.
  set_target_properties(${exe} PROPERTIES CROSSCOMPILING_EMULATOR
    "env;SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;MX_SOURCE_DIR=${PROJECT_SOURCE_DIR};MX_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
  if(MX_TESTS_LABEL AND MX_TESTS_PROCESSORS)
    gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${MX_TESTS_LABEL}
      PROCESSORS ${MX_TESTS_PROCESSORS})
  elseif(MX_TESTS_LABEL)
    gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${MX_TESTS_LABEL})
  else()
    gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# Test sources whose own code does the heavy work (a flood over every level, a model check) stay
# optimised under the sanitizers; they parse their headers without the program's precompiled
# header, which is built unoptimised.
function(mx_test_sources_optimised)
  if(MX_SANITIZE)
    foreach(src ${ARGN})
      set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${src} PROPERTIES COMPILE_OPTIONS -O2
        SKIP_PRECOMPILE_HEADERS ON)
    endforeach()
  endif()
endfunction()
