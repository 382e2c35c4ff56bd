# Target layout. Every folder of sources becomes one object library, found by globbing, so that
# adding a class is adding its file pair:
#   module/<prefix>/impl/*.cpp           -> cae_mod_<prefix>
#   module/<x>/ftr/impl/*.cpp            -> cae_mod_<x>F
#   platform/app/<prefix>/*.cpp          -> cae_app_<prefix>
#   platform/kernel/**.cpp               -> cae_kernel      (the only place that sees Open CASCADE)
#   platform/solver2d/**.cpp             -> cae_solver2d
#   platform/tetkit/**.cpp               -> cae_tetkit      (the only place that sees TetGen)
# All of them are linked into the shared library `cae`.

set(CAE_ROOT ${CMAKE_CURRENT_SOURCE_DIR})
set(CAE_INCLUDE_ROOTS ${CAE_ROOT}/module ${CAE_ROOT}/platform ${CAE_ROOT}/generated/include)

function(cae_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(CAE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

set_property(GLOBAL PROPERTY CAE_OBJECT_LIBS "")

# Sanitizer build: the test and fuzz programs carry their sanitizer settings (leak detection,
# the suppressions of Open CASCADE's internal allocations); see tests/sanitizer_options.cc.
# Programs that name the kernel layer (the kernel and reader suites, the fuzz targets) unwind
# allocation stacks through Open CASCADE's frames, which is slow but lets the leak checker tell
# our leaks of engine objects from the engine's own arrays; every other program unwinds by frame
# pointers only and leaves allocations made inside the engine to the kernel suites.
function(cae_sanitizer_options target)
  if(NOT CAE_SANITIZE)
    return()
  endif()
  if(target MATCHES "^(test_kernel|test_fuzz|fuzz_)")
    set(src ${CAE_ROOT}/tests/sanitizer_options_precise.cc)
    set(supp ${CAE_ROOT}/scripts/lsan-suppressions.txt)
  else()
    set(src ${CAE_ROOT}/tests/sanitizer_options.cc)
    set(supp ${CAE_ROOT}/scripts/lsan-suppressions-fast.txt)
  endif()
  target_sources(${target} PRIVATE ${src})
  set_source_files_properties(${src} PROPERTIES COMPILE_DEFINITIONS "CAE_LSAN_SUPPRESSIONS=\"${supp}\"")
endfunction()

# Precompiled headers (cmake/pch/<kind>.h): the first target of a kind builds the header, the
# others of that kind reuse it, so the standard, engine and test headers are parsed once per kind
# rather than once per source.
function(cae_pch target kind)
  if(NOT CAE_PCH)
    return()
  endif()
  get_property(holder GLOBAL PROPERTY CAE_PCH_${kind})
  if(holder)
    target_precompile_headers(${target} REUSE_FROM ${holder})
  else()
    target_precompile_headers(${target} PRIVATE ${CAE_ROOT}/cmake/pch/${kind}.h)
    set_property(GLOBAL PROPERTY CAE_PCH_${kind} ${target})
  endif()
endfunction()

# The test programs' own code is compiled with CAE_TEST_OPTIMIZE in optimised builds: most of their
# compile time is the optimiser working through the GoogleTest assertions, and what the tests
# exercise is the library, built as the build type says.
function(cae_test_optimize target)
  if(CAE_TEST_OPTIMIZE AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE ${CAE_TEST_OPTIMIZE})
  endif()
endfunction()

function(cae_object_library name)
  set(sources ${ARGN})
  if(NOT sources)
    return()
  endif()
  add_library(${name} OBJECT ${sources})
  target_include_directories(${name} PUBLIC ${CAE_INCLUDE_ROOTS})
  target_link_libraries(${name} PUBLIC Eigen3::Eigen cae_lpsolve)
  target_compile_definitions(${name} PRIVATE CAE_BUILDING_LIBRARY)
  cae_warnings(${name})
  if(name STREQUAL "cae_kernel")
    cae_pch(${name} kernel)
  else()
    cae_pch(${name} library)
  endif()
  set_property(GLOBAL APPEND PROPERTY CAE_OBJECT_LIBS ${name})
endfunction()

function(cae_build_library)
  # Application libraries.
  file(GLOB app_dirs LIST_DIRECTORIES true ${CAE_ROOT}/platform/app/*)
  foreach(dir ${app_dirs})
    if(IS_DIRECTORY ${dir})
      get_filename_component(prefix ${dir} NAME)
      file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
      cae_object_library(cae_app_${prefix} ${srcs})
    endif()
  endforeach()

  file(GLOB_RECURSE kernel_srcs CONFIGURE_DEPENDS ${CAE_ROOT}/platform/kernel/*.cpp)
  cae_object_library(cae_kernel ${kernel_srcs})
  if(TARGET cae_kernel)
    target_link_libraries(cae_kernel PRIVATE cae_occt)
  endif()

  file(GLOB_RECURSE solver_srcs CONFIGURE_DEPENDS ${CAE_ROOT}/platform/solver2d/*.cpp)
  cae_object_library(cae_solver2d ${solver_srcs})

  file(GLOB_RECURSE tetkit_srcs CONFIGURE_DEPENDS ${CAE_ROOT}/platform/tetkit/*.cpp)
  cae_object_library(cae_tetkit ${tetkit_srcs})
  if(TARGET cae_tetkit)
    target_link_libraries(cae_tetkit PRIVATE cae_tetgen)
  endif()

  # The system's modules.
  file(GLOB mod_dirs LIST_DIRECTORIES true ${CAE_ROOT}/module/*)
  foreach(dir ${mod_dirs})
    get_filename_component(prefix ${dir} NAME)
    if(IS_DIRECTORY ${dir}/impl)
      file(GLOB srcs CONFIGURE_DEPENDS ${dir}/impl/*.cpp)
      cae_object_library(cae_mod_${prefix} ${srcs})
    endif()
    if(IS_DIRECTORY ${dir}/ftr/impl)
      file(GLOB srcs CONFIGURE_DEPENDS ${dir}/ftr/impl/*.cpp)
      cae_object_library(cae_mod_${prefix}F ${srcs})
    endif()
  endforeach()

  get_property(objlibs GLOBAL PROPERTY CAE_OBJECT_LIBS)
  set(objects "")
  foreach(lib ${objlibs})
    list(APPEND objects $<TARGET_OBJECTS:${lib}>)
  endforeach()
  add_library(cae SHARED ${objects})
  target_include_directories(cae PUBLIC ${CAE_INCLUDE_ROOTS})
  target_link_libraries(cae
    PUBLIC Eigen3::Eigen Threads::Threads
    PRIVATE cae_occt SQLite::SQLite3 cae_lpsolve cae_tetgen)
  # lp_solve comes in as a static archive: its symbols stay out of the library's exported table.
  target_link_options(cae PRIVATE "LINKER:--exclude-libs,liblpsolve55_pic.a")
endfunction()

# The suites (folders of tests/) whose sources name their own folder with CAE_TEST_SOURCE_DIR.
set(CAE_TEST_SOURCE_DIR_SUITES fuzz deps main_job)
# Suites whose cases must each run in a fresh process. kernel/topo: many cases leave the entities
# they make to the kernel's roll-back log, and one case discards that log, after which the leak
# checker reports them.
set(CAE_TEST_PER_CASE_SUITES kernel/topo)

function(cae_build_tests)
  file(GLOB_RECURSE fixture_srcs CONFIGURE_DEPENDS ${CAE_ROOT}/tests/fixtures/*.cpp)
  if(fixture_srcs)
    add_library(cae_fixtures STATIC ${fixture_srcs})
    target_include_directories(cae_fixtures PUBLIC ${CAE_ROOT}/tests)
    target_link_libraries(cae_fixtures PUBLIC cae cae_occt)
    cae_warnings(cae_fixtures)
  endif()

  file(GLOB_RECURSE test_srcs CONFIGURE_DEPENDS ${CAE_ROOT}/tests/*.cpp)
  set(test_dirs "")
  foreach(src ${test_srcs})
    get_filename_component(dir ${src} DIRECTORY)
    if(NOT dir MATCHES "/tests/fixtures")
      list(APPEND test_dirs ${dir})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES test_dirs)

  foreach(dir ${test_dirs})
    file(RELATIVE_PATH rel ${CAE_ROOT}/tests ${dir})
    if(CAE_TEST_DIRS)
      # Only the suites under the listed folders of tests/ (a folder names its subfolders too).
      set(wanted FALSE)
      foreach(top ${CAE_TEST_DIRS})
        if(rel STREQUAL top OR rel MATCHES "^${top}/")
          set(wanted TRUE)
        endif()
      endforeach()
      if(NOT wanted)
        continue()
      endif()
    endif()
    string(REPLACE "/" "_" name "test_${rel}")
    if(name STREQUAL "test_main_job" AND NOT CAE_BUILD_EXAMPLES)
      continue()
    endif()
    file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
    add_executable(${name} ${srcs})
    target_include_directories(${name} PRIVATE ${CAE_ROOT}/tests)
    # The suite's own folder, for data files kept beside its sources (fuzz corpora), only in the
    # suites that read such files: an absolute path on the command line makes every compile of
    # a suite differ from one clone or worktree to the next, so ccache could not share them.
    # Defined on the sources, not the target: the suites share one precompiled header, which a
    # macro defined differently on the target would invalidate.
    if(rel IN_LIST CAE_TEST_SOURCE_DIR_SUITES)
      set_property(SOURCE ${srcs} APPEND PROPERTY COMPILE_DEFINITIONS "CAE_TEST_SOURCE_DIR=\"${dir}\"")
    endif()
    target_link_libraries(${name} PRIVATE cae cae_occt SQLite::SQLite3 GTest::gtest GTest::gtest_main)
    if(TARGET cae_fixtures)
      target_link_libraries(${name} PRIVATE cae_fixtures)
    endif()
    cae_warnings(${name})
    cae_pch(${name} tests)
    cae_test_optimize(${name})
    if(name STREQUAL "test_kernel_parts")
      # Machined parts read from STEP files (CI puts shared/ beside the clone).
      target_link_libraries(${name} PRIVATE cae_occt_step)
      set_property(SOURCE ${srcs} APPEND PROPERTY COMPILE_DEFINITIONS "CAE_PARTS_DIR=\"${CAE_ROOT}/../shared/parts\"")
    endif()
    if(name STREQUAL "test_main_job")
      # Runs the main-job example programs.
      add_dependencies(${name} part_mesh cae_demo)
    endif()
    cae_sanitizer_options(${name})
    cae_register_suite(${name} "${rel}" "${srcs}")
  endforeach()
endfunction()

# How ctest sees a suite. With CAE_TEST_SHARD_SIZE 0 every GoogleTest case is a ctest test of its
# own (one process per case; `ctest -R Suite.Case` runs one). With N > 0 a suite runs as shards
# of about N cases each (GoogleTest's own sharding), which the CI scripts use: starting a process
# costs a quarter of a second under the sanitizers, more than most cases take. Suites listed in
# CAE_TEST_PER_CASE_SUITES keep one process per case all the same.
function(cae_register_suite name rel srcs)
  if(CAE_TEST_SHARD_SIZE GREATER 0 AND NOT rel IN_LIST CAE_TEST_PER_CASE_SUITES)
    set(cases 0)
    foreach(src ${srcs})
      file(STRINGS ${src} lines REGEX "^ *(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
      list(LENGTH lines n)
      math(EXPR cases "${cases} + ${n}")
    endforeach()
    math(EXPR shards "(${cases} + ${CAE_TEST_SHARD_SIZE} - 1) / ${CAE_TEST_SHARD_SIZE}")
    if(shards LESS 1)
      set(shards 1)
    endif()
    math(EXPR last "${shards} - 1")
    foreach(i RANGE ${last})
      add_test(NAME ${name}:${i} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
      set_tests_properties(${name}:${i} PROPERTIES TIMEOUT 900
                           ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}")
    endforeach()
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                         PROPERTIES TIMEOUT 600)
  endif()
endfunction()

function(cae_build_benchmarks)
  file(GLOB bench_srcs CONFIGURE_DEPENDS ${CAE_ROOT}/bench/*.cpp)
  foreach(src ${bench_srcs})
    get_filename_component(stem ${src} NAME_WE)
    add_executable(bench_${stem} ${src})
    target_include_directories(bench_${stem} PRIVATE ${CAE_ROOT}/tests)
    # Benchmarks compare our layers with the open engines called directly.
    target_link_libraries(bench_${stem} PRIVATE cae cae_occt cae_tetgen benchmark::benchmark SQLite::SQLite3)
    if(TARGET cae_fixtures)
      target_link_libraries(bench_${stem} PRIVATE cae_fixtures)
    endif()
    if(stem MATCHES "^solver2d_")
      # The constraint solver's benchmarks run the open solver library (libslvs) beside ours.
      find_library(CAE_SLVS_LIB slvs REQUIRED)
      target_link_libraries(bench_${stem} PRIVATE ${CAE_SLVS_LIB})
    endif()
    cae_warnings(bench_${stem})
  endforeach()
endfunction()

# One program per examples/<name>.cpp, with the sources of examples/<name>/ beside it (steps that
# need a translation unit of their own).
function(cae_build_examples)
  file(GLOB example_srcs CONFIGURE_DEPENDS ${CAE_ROOT}/examples/*.cpp)
  foreach(src ${example_srcs})
    get_filename_component(stem ${src} NAME_WE)
    file(GLOB extra CONFIGURE_DEPENDS ${CAE_ROOT}/examples/${stem}/*.cpp)
    if(stem STREQUAL "cae_demo")
      # The demonstration fills its block from the surface the part job makes.
      file(GLOB job CONFIGURE_DEPENDS ${CAE_ROOT}/examples/part_mesh/*.cpp)
      list(APPEND extra ${job})
    endif()
    add_executable(${stem} ${src} ${extra})
    # Hosts read parts with Open CASCADE's STEP reader; examples/parts/ holds the parts they mesh.
    target_link_libraries(${stem} PRIVATE cae cae_occt_step)
    target_compile_definitions(${stem} PRIVATE "CAE_EXAMPLES_DIR=\"${CAE_ROOT}/examples\"")
    # The main-job test runs them: in the sanitizer build they carry the tests' settings.
    cae_sanitizer_options(${stem})
    cae_warnings(${stem})
  endforeach()
endfunction()

# libFuzzer targets: one program per reader, fuzz_<target>, from tests/fuzz (clang, CAE_FUZZ=ON).
function(cae_build_fuzzers)
  set(fuzz_dir ${CAE_ROOT}/tests/fuzz)
  foreach(target kernel_text kernel_binary flat_restore blob model_database)
    add_executable(fuzz_${target} ${fuzz_dir}/libfuzzer_entry.cc ${fuzz_dir}/fuzz_targets.cpp)
    target_include_directories(fuzz_${target} PRIVATE ${CAE_ROOT}/tests)
    target_compile_definitions(fuzz_${target} PRIVATE CAE_FUZZ_TARGET=${target})
    target_link_libraries(fuzz_${target} PRIVATE cae cae_occt cae_fixtures)
    target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
    cae_sanitizer_options(fuzz_${target})
    cae_warnings(fuzz_${target})
  endforeach()
endfunction()
