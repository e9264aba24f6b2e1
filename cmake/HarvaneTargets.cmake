# Helpers shared by every deliverable and test folder.

# harvane_library(NAME <target> DEFINE <EXPORT_MACRO_DEFINE> DIRS <folders...> LIBS <libs...>)
# A shared library made of every .cpp/.h in the folders (globbed, so adding a
# unit needs no edit here), hidden visibility, --no-undefined.
function(harvane_library)
  cmake_parse_arguments(A "" "NAME;DEFINE" "DIRS;LIBS" ${ARGN})
  set(srcs)
  foreach(d ${A_DIRS})
    file(GLOB s CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.h ${d}/*.qrc)
    list(APPEND srcs ${s})
  endforeach()
  add_library(${A_NAME} SHARED ${srcs})
  target_compile_definitions(${A_NAME} PRIVATE ${A_DEFINE})
  target_link_options(${A_NAME} PRIVATE -Wl,--no-undefined)
  target_link_libraries(${A_NAME} PUBLIC ${A_LIBS})
  if(HARVANE_UNITY)
    set_target_properties(${A_NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
  target_precompile_headers(${A_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/harvane_pch.h)
endfunction()

# harvane_tests(<folder-prefix> LIBS <libs...>)
# One test executable per *_test.cpp in the calling folder, named
# <prefix>_<file>, run by CTest with a private environment.
function(harvane_tests prefix)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  # Qt and GoogleTest headers are precompiled once per folder of tests (the
  # Qt test module defines a macro that names the folder) and reused by
  # every test executable of the folder.
  set(pch ${prefix}_test_pch)
  add_library(${pch} OBJECT ${PROJECT_SOURCE_DIR}/tests/support/pch_holder.cpp)
  set_target_properties(${pch} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_link_libraries(${pch} PRIVATE harvane_test_support ${A_LIBS})
  target_precompile_headers(${pch} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/harvane_pch.h <gtest/gtest.h>
                                           <gmock/gmock.h> <QtTest>)
  foreach(t ${tests})
    get_filename_component(n ${t} NAME_WE)
    set(target ${prefix}_${n})
    add_executable(${target} ${t})
    target_link_libraries(${target} PRIVATE harvane_test_support ${A_LIBS})
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_precompile_headers(${target} REUSE_FROM ${pch})
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;TZ=Europe/Sofia"
                 TIMEOUT 300)
  endforeach()
endfunction()
