# Helpers shared by every deliverable and test folder.

# harvane_source_tree(<out-sources> <out-include-dirs> <root>)
# Every .cpp/.h/.qrc below root (globbed, so adding a unit needs no edit), and
# root plus every folder below it that holds a header: units include each
# other by file name alone.
function(harvane_source_tree out_srcs out_dirs root)
  file(GLOB_RECURSE s CONFIGURE_DEPENDS ${root}/*.cpp ${root}/*.h ${root}/*.qrc)
  set(dirs ${root})
  foreach(f ${s})
    if(f MATCHES "\\.h$")
      get_filename_component(d ${f} DIRECTORY)
      list(APPEND dirs ${d})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  set(${out_srcs} ${s} PARENT_SCOPE)
  set(${out_dirs} ${dirs} PARENT_SCOPE)
endfunction()

# harvane_pch_owner(<name> <headers> LIBS <libs...>)
# A target of its own that only compiles a precompiled header for others to
# reuse. GCC takes a precompiled header only where every macro defined when
# it was made is defined the same way (other macros may be added): the
# owner's libraries give it only definitions every user shares, and no
# export or per-folder macros.
function(harvane_pch_owner name headers)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  if(TARGET ${name})
    return()
  endif()
  set(src ${PROJECT_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${src})
    file(WRITE ${src} "// Owner of a shared precompiled header.\n")
  endif()
  add_library(${name} OBJECT ${src})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_precompile_headers(${name} PRIVATE ${headers})
endfunction()

# harvane_lean_pch(<target>)
# The few Qt headers nearly every unit includes, precompiled once for every
# library. The generated moc output takes it too (in a unity unit, or in its
# own unit when unity builds are off): it includes the same Qt headers
# through the units' own headers.
function(harvane_lean_pch target)
  harvane_pch_owner(harvane_library_pch ${PROJECT_SOURCE_DIR}/cmake/harvane_pch.h LIBS Qt6::Widgets)
  target_precompile_headers(${target} REUSE_FROM harvane_library_pch)
  get_target_property(bin ${target} BINARY_DIR)
  set_source_files_properties(${bin}/${target}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  harvane_moc_in_unity(${target})
endfunction()

# harvane_moc_in_unity(<target>)
# The moc output of a unity-built target compiled inside its last unity unit,
# which has already parsed the classes' headers, instead of in a unit of its
# own that parses them all again. CMake keeps AUTOMOC's own moc unit out of
# unity units, so a source of the target's build folder includes it, and the
# moc unit itself is no longer compiled on its own.
function(harvane_moc_in_unity target)
  get_target_property(automoc ${target} AUTOMOC)
  get_target_property(unity ${target} UNITY_BUILD)
  if(NOT automoc OR NOT unity)
    return()
  endif()
  get_target_property(bin ${target} BINARY_DIR)
  set(mocs ${bin}/${target}_autogen/mocs_compilation.cpp)
  set(unit ${bin}/${target}_mocs_in_unity.cpp)
  set(text "// The target's moc output, compiled in its last unity unit.\n#include \"${mocs}\"\n")
  if(EXISTS ${unit})
    file(READ ${unit} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${unit} "${text}")
  endif()
  target_sources(${target} PRIVATE ${unit})
  set_source_files_properties(${mocs} PROPERTIES HEADER_FILE_ONLY ON)
endfunction()

# The most files of a library compiled as one unity unit. Each unit parses
# the same Qt and project headers and generates code again for every inline
# function and template its files share: 32 files a unit compiled a library
# in about 0.57 times the CPU time of 8 a unit (0.71 times at 16), and 64 the
# program and its libraries in about 0.85 times the CPU time of 32 (Corvex in
# four units instead of seven); its largest units still take well under a
# minute on one core, so a change to one file rebuilds a unit of a fair size.
# 0 makes each library one unit: about 0.8 times the CPU time of 64, for a
# build from nothing (the test command's); Corvex's unit then takes about a
# minute. The files' own helpers of the same name are called by their
# namespace, so no unit size makes them meet.
set(HARVANE_UNITY_FILES 64 CACHE STRING "The most library files in one unity unit (0: the whole library)")

# harvane_library(NAME <target> DEFINE <EXPORT_MACRO_DEFINE> [STATIC] DIRS <folders...> LIBS <libs...>)
# A library made of every unit below the folders; shared libraries get
# hidden visibility and --no-undefined. The folders' header folders are
# public include folders.
function(harvane_library)
  cmake_parse_arguments(A "STATIC" "NAME;DEFINE" "DIRS;LIBS;EXCLUDE" ${ARGN})
  set(srcs)
  set(incs)
  foreach(d ${A_DIRS})
    harvane_source_tree(s i ${d})
    list(APPEND srcs ${s})
    list(APPEND incs ${i})
  endforeach()
  foreach(x ${A_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${x}")
  endforeach()
  if(A_STATIC)
    add_library(${A_NAME} STATIC ${srcs})
  else()
    add_library(${A_NAME} SHARED ${srcs})
    # With clang's sanitizers the program, not the library, brings their runtime.
    if(NOT HARVANE_FUZZ)
      target_link_options(${A_NAME} PRIVATE -Wl,--no-undefined)
    endif()
  endif()
  if(A_DEFINE)
    target_compile_definitions(${A_NAME} PRIVATE ${A_DEFINE})
  endif()
  target_include_directories(${A_NAME} PUBLIC ${incs})
  target_link_libraries(${A_NAME} PUBLIC ${A_LIBS})
  if(HARVANE_UNITY)
    set_target_properties(${A_NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${HARVANE_UNITY_FILES})
  endif()
  harvane_lean_pch(${A_NAME})
  harvane_file_call_check(${A_NAME})
  if(HARVANE_HEADER_CHECK)
    harvane_header_check(${A_NAME} "${A_DEFINE}" ${srcs})
  endif()
endfunction()

# harvane_file_call_check(<target>)
# After the target is built, cmake/check_file_calls.sh reads the calls of its
# objects and fails the build on a file removed, renamed, copied or created
# outside the file layer (target <target>_file_calls, in every build).
function(harvane_file_call_check target)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_file_calls.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/check_file_calls.sh ${stamp} "$<TARGET_OBJECTS:${target}>"
    DEPENDS ${target} ${PROJECT_SOURCE_DIR}/cmake/check_file_calls.sh
    COMMAND_EXPAND_LISTS
    COMMENT "Checking the file calls of ${target}")
  add_custom_target(${target}_file_calls ALL DEPENDS ${stamp})
endfunction()

# harvane_header_check(<target> <define> <sources...>)
# Each header of the target compiled on its own (a unit that includes only
# it), without precompiled header or unity batch, with the target's include
# folders and definitions: a header that uses what it does not include fails
# here. Built by the target header_check (-DHARVANE_HEADER_CHECK=ON).
function(harvane_header_check target define)
  set(units)
  foreach(f ${ARGN})
    if(f MATCHES "\\.h$")
      # A header without an include guard is a table read once per use with
      # its macros defined by the includer, not a header of its own.
      file(STRINGS ${f} guard REGEX "^#pragma once" LIMIT_COUNT 1)
      if(NOT guard)
        continue()
      endif()
      get_filename_component(n ${f} NAME)
      string(MAKE_C_IDENTIFIER ${n} id)
      set(unit ${CMAKE_CURRENT_BINARY_DIR}/header_check/${target}/${id}.cpp)
      if(NOT EXISTS ${unit})
        file(WRITE ${unit} "#include \"${f}\"\n")
      endif()
      list(APPEND units ${unit})
    endif()
  endforeach()
  if(NOT units)
    return()
  endif()
  add_library(${target}_headers OBJECT EXCLUDE_FROM_ALL ${units})
  target_link_libraries(${target}_headers PRIVATE ${target})
  if(define)
    target_compile_definitions(${target}_headers PRIVATE ${define})
  endif()
  set_target_properties(${target}_headers PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF UNITY_BUILD OFF
                                                     DISABLE_PRECOMPILE_HEADERS ON)
  if(NOT TARGET header_check)
    add_custom_target(header_check)
  endif()
  add_dependencies(header_check ${target}_headers)
endfunction()

# The optimisation of the test programs' own code. The libraries under test
# keep the build type's; a test's own code is calls and comparisons, and
# optimising GoogleTest's expanded assertions costs most of the tests'
# compile time while they run about as fast without it.
set(HARVANE_TEST_OPTIMIZE "-O0" CACHE STRING
    "Optimisation flags of the test programs' own code (the libraries keep the build type's)")

# harvane_moc_when_needed(<target>)
# AUTOMOC off for a target none of whose sources declares a meta-object (most
# test code): its autogen step and its empty moc unit would each cost a build
# step. A source that gains a Q_OBJECT later needs a new configure (cmake .).
function(harvane_moc_when_needed target)
  get_target_property(srcs ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(f ${srcs})
    if(NOT f MATCHES "\\.(cpp|h)$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE ${f})
      set(f ${dir}/${f})
    endif()
    if(EXISTS ${f})
      file(STRINGS ${f} meta REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA" LIMIT_COUNT 1)
      if(meta)
        return()
      endif()
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()

# harvane_test_directory()
# Called at the top of the folders of test code (tests/, tests/support): every
# target made there (test programs, stand-in libraries, helper programs)
# takes the tests' optimisation.
macro(harvane_test_directory)
  separate_arguments(harvane_test_opt UNIX_COMMAND "${HARVANE_TEST_OPTIMIZE}")
  add_compile_options(${harvane_test_opt})
endmacro()

# The number of test files of a program per CTest test: CTest runs a program
# in parts (a test each), and each part runs its cases one by one, each in a
# process of its own (tests/support/CaseProcesses.h).
set(HARVANE_TEST_FILES_PER_PART 3 CACHE STRING
    "Test files of a program per CTest test (each a part of its cases, each case in a process of its own)")

# The most test files of a program compiled as one unit (unity builds). 32
# puts every program in one unit (the largest has 27 files): the five
# programs of 17 to 27 files took 0.65 to 0.89 times the CPU time of two
# units each.
set(HARVANE_TEST_UNITY_FILES 32 CACHE STRING "The most test files of a program in one unity unit")

# harvane_tests(<target> DIR <folder> LIBS <libs...> [INCLUDES <folders...>])
# One test program per folder of tests: every *_test.cpp of the folder (not
# below it). CTest runs it in parts named <target>.part<i>of<n> (ctest -R
# <target> runs all of them); each part runs every n-th case, each case in a
# child process of its own with a private environment, killed after 300 s.
# One case runs alone with --gtest_filter.
function(harvane_tests target)
  cmake_parse_arguments(A "" "DIR" "LIBS;INCLUDES" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${A_DIR}/*_test.cpp)
  if(NOT tests)
    return()
  endif()
  add_executable(${target} ${tests})
  target_link_libraries(${target} PRIVATE harvane_test_support ${A_LIBS})
  target_include_directories(${target} PRIVATE ${A_DIR} ${A_INCLUDES})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  # Test files are many and each parses the same heavy headers: compiled in
  # batches they cost a fraction of one unit each. A unit costs about six
  # seconds before its first test (headers, GoogleTest's and Qt's templates
  # made again in each unit), so a program has as few units as batches of at
  # most HARVANE_TEST_UNITY_FILES files need, of even size.
  list(LENGTH tests files)
  if(HARVANE_UNITY)
    math(EXPR units "(${files} + ${HARVANE_TEST_UNITY_FILES} - 1) / ${HARVANE_TEST_UNITY_FILES}")
    math(EXPR batch "(${files} + ${units} - 1) / ${units}")
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
  endif()
  # One precompiled header for every test program (cmake/harvane_test_pch.h):
  # GoogleTest, Qt Test, the data-set model and the tests' support headers.
  harvane_pch_owner(harvane_test_pch "${PROJECT_SOURCE_DIR}/cmake/harvane_test_pch.h"
                    LIBS harvane_test_support Corvex)
  set_target_properties(harvane_test_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_precompile_headers(${target} REUSE_FROM harvane_test_pch)
  get_target_property(bin ${target} BINARY_DIR)
  set_source_files_properties(${bin}/${target}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  # The time zone and the locale are set by the tests' own main (test_main.cpp).
  # At least two parts of a program of several files: a program of few but
  # slow cases does not end the run alone on one core.
  math(EXPR parts "(${files} + ${HARVANE_TEST_FILES_PER_PART} - 1) / ${HARVANE_TEST_FILES_PER_PART}")
  if(files GREATER 1 AND parts LESS 2)
    set(parts 2)
  endif()
  math(EXPR last "${parts} - 1")
  foreach(i RANGE ${last})
    math(EXPR n "${i} + 1")
    # LD_BIND_NOW: the dynamic linker binds every function of the program and
    # its libraries once as the part's process loads, not in each case's
    # forked child at its first call (a lookup, and a copied page, per
    # function and case). The program takes it out of its environment at
    # once (test_main.cpp), so the programs the cases start load as usual.
    add_test(NAME ${target}.part${n}of${parts} COMMAND ${target} --harvane_case_shard=${i}/${parts})
    set_tests_properties(${target}.part${n}of${parts} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LD_BIND_NOW=1"
                                                                 TIMEOUT 3600)
  endforeach()
  # Every case after the ones before it in the same process: a case that
  # leaves state behind (records, settings, open windows) fails a later one
  # here, though each passes alone. Off by default: it runs every case twice.
  if(HARVANE_TEST_WHOLE)
    add_test(NAME ${target}.whole COMMAND ${target})
    set_tests_properties(${target}.whole PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                                                    TIMEOUT 1800 LABELS whole)
  endif()
endfunction()

# harvane_test_tree(<prefix> <root> LIBS <libs...>)
# harvane_tests for root and every folder below it that holds tests, named
# <prefix>_<folder path with "_" for "/" and "-">; the root's own helpers
# (fixtures) are includable from every folder.
function(harvane_test_tree prefix root)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${root}/*_test.cpp)
  set(dirs)
  foreach(f ${all})
    get_filename_component(d ${f} DIRECTORY)
    list(APPEND dirs ${d})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  foreach(d ${dirs})
    file(RELATIVE_PATH rel ${root} ${d})
    if(rel STREQUAL "")
      set(name ${prefix})
    else()
      string(REGEX REPLACE "[/-]" "_" rel ${rel})
      set(name ${prefix}_${rel})
    endif()
    harvane_tests(${name} DIR ${d} LIBS ${A_LIBS} INCLUDES ${root})
  endforeach()
endfunction()

# harvane_lean_moc(<folder>)
# Every target of the folder and the folders below it that runs AUTOMOC runs
# it through cmake/harvane_moc.sh.in: moc without the compiler's own include
# folders, the same output at a fraction of the time.
function(harvane_lean_moc dir)
  set(moc ${PROJECT_BINARY_DIR}/harvane_moc.sh)
  get_target_property(HARVANE_MOC Qt6::moc LOCATION)
  string(REPLACE ";" ":" HARVANE_MOC_SKIP "${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/harvane_moc.sh.in ${moc} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  harvane_lean_moc_below(${dir} ${moc})
endfunction()

function(harvane_lean_moc_below dir moc)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(automoc ${t} AUTOMOC)
    if(automoc)
      set_target_properties(${t} PROPERTIES AUTOMOC_EXECUTABLE ${moc})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d ${subdirs})
    harvane_lean_moc_below(${d} ${moc})
  endforeach()
endfunction()
