# Target layout. Every folder of sources becomes one object library, found by globbing, so that
# adding a class is adding its file pair:
#   module/<prefix>/impl/*.cpp           -> cae_mod_<prefix>
#   module/<x>/ftr/impl/*.cpp            -> cae_mod_<x>F
#   platform/app/<prefix>/*.cpp          -> cae_app_<prefix>
#   platform/kernel/**.cpp               -> cae_kernel      (the only place that sees Open CASCADE)
#   platform/tetkit/**.cpp               -> cae_tetkit      (the only place that sees TetGen)
#   platform/<name>/**.cpp               -> cae_<name>
# Their objects make one shared library per layer (cmake/CaeLayers.cmake): libcae_<layer>, and
# libcae for the top layer, which links all the others.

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

# In a sanitizer build the test programs' own code (suites and fixtures) carries the address
# sanitizer only: the undefined-behaviour checks guard the library, where they stay, and at -O0
# they add about a third to the compile of the GoogleTest assertions. A test that reads memory
# the library freed or overran is still caught in its own code.
function(cae_test_sanitize target)
  if(CAE_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
  endif()
endfunction()

# A build of some suites only (CAE_TEST_DIRS, as in CI's sanitizer pass) compiles the layers those
# suites link and nothing above them: the library's targets are then built only as something
# needs them.
function(cae_only_when_needed target)
  if(CAE_TEST_DIRS)
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
  endif()
endfunction()

# The suites compile as unity sources of a few files each (CAE_UNITY_TESTS): most of a test
# file's compile time is spent on the headers every file of the suite repeats. A test file keeps
# its code in the namespace CAE_TEST_FILE, which names a different namespace for each file of a
# unity source, so that file-local helpers of the same name do not meet (scripts/wrap-tests puts
# a file's code there). A file without that namespace (a support source, or a test not yet
# wrapped) is compiled on its own, as before.
#
# Headers that cannot share a translation unit: the kernel layer's entity type numbers and the
# geometric model's component kinds give the same names (FACE_TYPE, ...) two meanings, so no
# source sees both. A unity source takes only files that see the same ones of these headers,
# followed through their includes when CMake configures.
set(CAE_UNITY_APART platform/kernel/entity.h module/gml/impl/gml_Types.h)

# The headers of CAE_UNITY_APART that `file` includes, directly or through other headers of the
# tree (remembered per file for the whole configure).
function(cae_headers_apart file out)
  string(MAKE_C_IDENTIFIER "${file}" key)
  get_property(known GLOBAL PROPERTY CAE_APART_${key} SET)
  if(known)
    get_property(seen GLOBAL PROPERTY CAE_APART_${key})
    set(${out} "${seen}" PARENT_SCOPE)
    return()
  endif()
  # Marked before the includes are followed, so that a cycle of includes ends.
  set_property(GLOBAL PROPERTY CAE_APART_${key} "")
  file(RELATIVE_PATH rel ${CAE_ROOT} ${file})
  set(seen "")
  if(rel IN_LIST CAE_UNITY_APART)
    list(APPEND seen ${rel})
  endif()
  get_filename_component(dir ${file} DIRECTORY)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    if(NOT line MATCHES "include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(inc ${CMAKE_MATCH_1})
    foreach(root ${dir} ${CAE_ROOT}/tests ${CAE_INCLUDE_ROOTS})
      if(EXISTS ${root}/${inc} AND NOT IS_DIRECTORY ${root}/${inc})
        get_filename_component(path ${root}/${inc} REALPATH)
        cae_headers_apart(${path} sub)
        list(APPEND seen ${sub})
        break()
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES seen)
  set_property(GLOBAL PROPERTY CAE_APART_${key} "${seen}")
  set(${out} "${seen}" PARENT_SCOPE)
endfunction()

# Puts the sources of `target` into unity groups of at most `batch` files each, by the headers
# of CAE_UNITY_APART they see; a source in `alone` (or, with `wrapped_only`, one without the
# CAE_TEST_FILE namespace) gets no group and is compiled on its own.
function(cae_unity_groups target srcs batch wrapped_only alone)
  set(kinds "")
  foreach(src ${srcs})
    if(wrapped_only)
      file(STRINGS ${src} wrapped REGEX "namespace[ \t]+CAE_TEST_FILE")
      if(NOT wrapped)
        continue()
      endif()
    endif()
    get_filename_component(path ${src} REALPATH)
    file(RELATIVE_PATH rel ${CAE_ROOT} ${path})
    if(rel IN_LIST alone)
      continue()
    endif()
    cae_headers_apart(${path} apart)
    string(MAKE_C_IDENTIFIER "k_${apart}" kind)
    if(NOT kind IN_LIST kinds)
      list(APPEND kinds ${kind})
      set(count_${kind} 0)
    endif()
    math(EXPR group "${count_${kind}} / ${batch}")
    math(EXPR count_${kind} "${count_${kind}} + 1")
    set_property(SOURCE ${src} PROPERTY UNITY_GROUP ${kind}_${group})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # A class that uses a type of its file's anonymous namespace is reported once the file is
  # included by the unity source; within one file that is what the namespace is for.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

function(cae_test_unity target srcs)
  if(NOT CAE_UNITY_TESTS)
    target_compile_definitions(${target} PRIVATE CAE_TEST_FILE=cae_test_file)
    return()
  endif()
  cae_unity_groups(${target} "${srcs}" ${CAE_UNITY_TESTS} TRUE "")
  set_target_properties(${target} PROPERTIES UNITY_BUILD_UNIQUE_ID CAE_TEST_FILE)
endfunction()

# The library's folders that compile as unity sources of at most CAE_UNITY_LIBRARY files each:
# most of a source's compile time is spent on the headers every source of its folder repeats.
# A library source keeps its helpers in a plain anonymous namespace, and one source of a unity
# source sees the names of the sources before it, so a unity source takes only files whose
# file-scope names (cae_file_scope_names) differ: two helpers of one name never meet, where
# they would be redefined or, worse, overload each other. A using-directive or using-declaration
# at file scope reaches the sources after it, so sources that have them share a unity source only
# with sources that have the same ones. A source that defines a macro it does not undefine is
# compiled on its own, as is any source listed in CAE_UNITY_ALONE (paths from the top of the
# tree).
set(CAE_UNITY_FOLDERS
  module/aci module/acm module/as2 module/att module/bgm module/brp module/btr module/cae
  module/cax module/dns module/dtm module/dtr module/gcu module/geu module/ghs module/gme
  module/gml module/gmu module/ipe module/ips module/max module/mes module/msh module/mut
  module/ome module/psl module/ref module/rgn module/skc module/ske module/skt module/tet
  module/pmj module/tgr module/tri module/vtp
  platform/app platform/kernel platform/solver2d platform/tetkit generated examples/part_mesh)
# skc_ExpressionEvaluator compares string views with literals, which the conversions that
# cow_String.h declares make ambiguous once a source before it has included that header.
set(CAE_UNITY_ALONE module/skc/impl/skc_ExpressionEvaluator.cpp)

# The names a source declares at file scope (at the start of a line, as the house style writes
# them: functions, variables, types and aliases, in or out of an anonymous namespace), and what
# of it reaches the sources after it (`leaks`): its file-scope using-directives and
# using-declarations, or ALONE for a macro it does not undefine. Names of three or more capitals
# are macros in use, not declarations; a qualified definition (`A::f`) declares nothing new.
function(cae_file_scope_names file out_names out_leaks)
  set(id "[A-Za-z_][A-Za-z0-9_]*")
  file(STRINGS ${file} lines REGEX "^([A-Za-z_[]|#[ \t]*(define|undef))")
  set(names "")
  set(defines "")
  set(undefs "")
  set(usings "")
  set(alone FALSE)
  foreach(line ${lines})
    string(REGEX REPLACE "^(\\[\\[[^]]*\\]\\][ \t]*)+" "" line "${line}")
    if(line MATCHES "^#[ \t]*define[ \t]+(${id})")
      list(APPEND defines ${CMAKE_MATCH_1})
    elseif(line MATCHES "^#[ \t]*undef[ \t]+(${id})")
      list(APPEND undefs ${CMAKE_MATCH_1})
    elseif(line MATCHES "^using[ \t]+namespace[ \t]" OR line MATCHES "^using[ \t]+[A-Za-z0-9_:]*::")
      string(REGEX REPLACE "[ \t]+" " " line "${line}")
      list(APPEND usings "${line}")
    elseif(line MATCHES "^(namespace|extern|template|return|public|private|protected|case|default|friend|static_assert)([^A-Za-z0-9_]|$)")
    elseif(line MATCHES "^(struct|class|union|enum)([ \t]+(class|struct))?[ \t]+(${id})")
      # A definition, not a declaration of a class defined elsewhere.
      set(name ${CMAKE_MATCH_4})
      if(line MATCHES "{" OR line MATCHES "${name}[ \t]*(final[ \t]*)?:([^:]|$)")
        list(APPEND names ${name})
      endif()
    elseif(line MATCHES "^([^=(]*[^A-Za-z0-9_:~])?(${id})[ \t]*\\(")
      list(APPEND names ${CMAKE_MATCH_2})
    elseif(line MATCHES "^[^=(]*[^A-Za-z0-9_:](${id})[ \t]*(\\[[^]]*\\])?[ \t]*(=|{|$)")
      list(APPEND names ${CMAKE_MATCH_1})
    endif()
  endforeach()
  foreach(d ${defines})
    if(NOT d IN_LIST undefs)
      set(alone TRUE)
    endif()
  endforeach()
  if(alone)
    set(leaks ALONE)
  else()
    list(SORT usings)
    list(REMOVE_DUPLICATES usings)
    string(REPLACE ";" " " leaks "${usings}")
  endif()
  list(FILTER names EXCLUDE REGEX "^[A-Z][A-Z0-9_][A-Z0-9_]+$")
  list(REMOVE_DUPLICATES names)
  set(${out_names} "${names}" PARENT_SCOPE)
  set(${out_leaks} "${leaks}" PARENT_SCOPE)
endfunction()

function(cae_library_unity target folder srcs)
  if(NOT CAE_UNITY_LIBRARY OR NOT folder IN_LIST CAE_UNITY_FOLDERS)
    return()
  endif()
  # Each source joins the first unity source of its kind (the headers of CAE_UNITY_APART it
  # sees and the using lines it has) that has room and none of its names; the sources come in
  # the order of their paths, so the same tree always gives the same unity sources.
  set(groups "")
  foreach(src ${srcs})
    get_filename_component(path ${src} REALPATH)
    file(RELATIVE_PATH rel ${CAE_ROOT} ${path})
    if(rel IN_LIST CAE_UNITY_ALONE)
      continue()
    endif()
    cae_file_scope_names(${path} names leaks)
    if(leaks STREQUAL "ALONE")
      continue()
    endif()
    cae_headers_apart(${path} apart)
    string(MAKE_C_IDENTIFIER "k_${apart}" kind)
    if(leaks)
      # Named by a hash: the using lines themselves make no file name.
      string(MD5 hash "${leaks}")
      string(SUBSTRING ${hash} 0 8 hash)
      set(kind ${kind}_u${hash})
    endif()
    set(chosen "")
    foreach(g ${groups})
      if(NOT g MATCHES "^${kind}_[0-9]+$" OR count_${g} GREATER_EQUAL CAE_UNITY_LIBRARY)
        continue()
      endif()
      set(free TRUE)
      foreach(n ${names})
        if(n IN_LIST names_${g})
          set(free FALSE)
          break()
        endif()
      endforeach()
      if(free)
        set(chosen ${g})
        break()
      endif()
    endforeach()
    if(NOT chosen)
      list(LENGTH groups n)
      set(chosen ${kind}_${n})
      list(APPEND groups ${chosen})
      set(count_${chosen} 0)
      set(names_${chosen} "")
    endif()
    math(EXPR count_${chosen} "${count_${chosen}} + 1")
    list(APPEND names_${chosen} ${names})
    set_property(SOURCE ${src} PROPERTY UNITY_GROUP ${chosen})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# One object library per folder of sources; `folder` (module/<prefix>, platform/<name>) says
# which layer library takes its objects.
function(cae_object_library name folder)
  set(sources ${ARGN})
  if(NOT sources)
    return()
  endif()
  add_library(${name} OBJECT ${sources})
  cae_only_when_needed(${name})
  target_include_directories(${name} PUBLIC ${CAE_INCLUDE_ROOTS})
  target_link_libraries(${name} PUBLIC Eigen3::Eigen cae_lpsolve)
  target_compile_definitions(${name} PRIVATE CAE_BUILDING_LIBRARY)
  # A call between two functions of one layer library is bound inside it and may be inlined:
  # without this, g++ keeps every exported function interposable, so each such call goes through
  # the procedure linkage table and none is inlined. Nothing replaces a library's function from
  # outside (no program defines one of the library's names).
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-semantic-interposition>)
  cae_warnings(${name})
  if(name STREQUAL "cae_kernel")
    cae_pch(${name} kernel)
  else()
    cae_pch(${name} library)
  endif()
  if(folder STREQUAL "platform/kernel")
    target_link_libraries(${name} PRIVATE cae_occt)
  elseif(folder STREQUAL "platform/tetkit")
    target_link_libraries(${name} PRIVATE cae_tetgen)
  endif()
  cae_library_unity(${name} ${folder} "${sources}")
  cae_layer_of(${folder} layer)
  set_property(GLOBAL APPEND PROPERTY CAE_OBJECT_LIBS_${layer} ${name})
  set_property(GLOBAL APPEND PROPERTY CAE_FOLDERS_${layer} ${folder})
endfunction()

function(cae_build_library)
  cae_layer_order(order)
  set_property(GLOBAL PROPERTY CAE_LAYER_ORDER ${order})
  cae_read_module_layers()
  cae_read_rules()

  # Application libraries.
  file(GLOB app_dirs LIST_DIRECTORIES true ${CAE_ROOT}/platform/app/*)
  foreach(dir ${app_dirs})
    if(IS_DIRECTORY ${dir})
      get_filename_component(prefix ${dir} NAME)
      file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
      cae_object_library(cae_app_${prefix} platform/app ${srcs})
    endif()
  endforeach()
  file(GLOB_RECURSE generated_srcs CONFIGURE_DEPENDS ${CAE_ROOT}/generated/*.cpp)
  cae_object_library(cae_generated generated ${generated_srcs})

  # The other platform layers: the kernel layer, the mesher kits and any newer one.
  file(GLOB platform_dirs LIST_DIRECTORIES true ${CAE_ROOT}/platform/*)
  foreach(dir ${platform_dirs})
    get_filename_component(name ${dir} NAME)
    if(IS_DIRECTORY ${dir} AND NOT name STREQUAL "app")
      file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
      cae_object_library(cae_${name} platform/${name} ${srcs})
    endif()
  endforeach()

  # The system's modules.
  file(GLOB mod_dirs LIST_DIRECTORIES true ${CAE_ROOT}/module/*)
  foreach(dir ${mod_dirs})
    get_filename_component(prefix ${dir} NAME)
    if(IS_DIRECTORY ${dir}/impl)
      file(GLOB srcs CONFIGURE_DEPENDS ${dir}/impl/*.cpp)
      cae_object_library(cae_mod_${prefix} module/${prefix} ${srcs})
    endif()
    if(IS_DIRECTORY ${dir}/ftr/impl)
      file(GLOB srcs CONFIGURE_DEPENDS ${dir}/ftr/impl/*.cpp)
      cae_object_library(cae_mod_${prefix}F module/${prefix} ${srcs})
    endif()
  endforeach()

  # One library per layer, linking the layers its rules reach. A layer without sources yet is an
  # interface library that passes its links on.
  set(manifest "# Written by CMake (cmake/CaeLayers.cmake): the layers from the bottom and what each links.\n")
  foreach(layer ${order})
    cae_layer_links(${layer} links)
    set(link_targets "")
    foreach(l ${links})
      list(APPEND link_targets cae_layer_${l})
    endforeach()
    get_property(objlibs GLOBAL PROPERTY CAE_OBJECT_LIBS_${layer})
    get_property(folders GLOBAL PROPERTY CAE_FOLDERS_${layer})
    set(engines "")
    foreach(folder ${folders})
      list(APPEND engines ${CAE_ENGINES_${folder}})
    endforeach()
    list(GET order -1 top)
    if(layer STREQUAL top)
      # The top layer is libcae itself: it links every layer below, so a host that links it
      # loads the whole library.
      if(NOT objlibs)
        message(FATAL_ERROR "the top layer (${layer}) has no sources to make libcae from")
      endif()
      set(link_targets "")
      foreach(l ${order})
        if(NOT l STREQUAL top)
          list(APPEND link_targets cae_layer_${l})
        endif()
      endforeach()
      set(target cae)
    else()
      set(target cae_layer_${layer})
    endif()
    if(objlibs)
      set(objects "")
      foreach(lib ${objlibs})
        list(APPEND objects $<TARGET_OBJECTS:${lib}>)
      endforeach()
      add_library(${target} SHARED ${objects})
      set_property(GLOBAL APPEND PROPERTY CAE_SHARED_LAYERS ${target})
      # Installed, each layer finds the others beside it.
      set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
      cae_only_when_needed(${target})
      if(NOT target STREQUAL "cae")
        set_target_properties(${target} PROPERTIES OUTPUT_NAME cae_${layer})
      else()
        add_library(cae_layer_${layer} ALIAS cae)
        target_link_libraries(cae PUBLIC Threads::Threads)
        # libcae and the programs that link it keep every layer loaded, so the library's start
        # finds every module even where a program calls nothing of a layer by name.
        target_link_options(cae PUBLIC "LINKER:--no-as-needed")
      endif()
      target_include_directories(${target} PUBLIC ${CAE_INCLUDE_ROOTS})
      target_link_libraries(${target} PUBLIC Eigen3::Eigen ${link_targets} PRIVATE ${engines})
      # A call into a layer this one does not link fails here rather than in a program. clang
      # links the sanitizer runtimes into programs only, so with the sanitizers a layer's calls
      # into them stay open until the program is linked.
      if(NOT layer IN_LIST CAE_LAYERS_CALLING_THE_PROGRAM AND
         NOT (CAE_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
        target_link_options(${target} PRIVATE "LINKER:--no-undefined")
      endif()
      if(cae_lpsolve IN_LIST engines)
        # lp_solve comes in as a static archive: its symbols stay out of the exported table.
        target_link_options(${target} PRIVATE "LINKER:--exclude-libs,liblpsolve55_pic.a")
      endif()
    else()
      add_library(cae_layer_${layer} INTERFACE)
      target_include_directories(cae_layer_${layer} INTERFACE ${CAE_INCLUDE_ROOTS})
      target_link_libraries(cae_layer_${layer} INTERFACE Eigen3::Eigen ${link_targets})
    endif()
    if(DEFINED CAE_LAYER_NAME_${layer})
      string(APPEND manifest "name ${layer}: ${CAE_LAYER_NAME_${layer}}\n")
    endif()
    string(APPEND manifest "layer ${layer}:")
    foreach(l ${links})
      string(APPEND manifest " ${l}")
    endforeach()
    string(APPEND manifest "\n")
  endforeach()
  get_property(rule_folders GLOBAL PROPERTY CAE_RULE_FOLDERS)
  file(GLOB mod_dirs LIST_DIRECTORIES true ${CAE_ROOT}/module/*)
  set(known_folders ${rule_folders})
  foreach(dir ${mod_dirs})
    if(IS_DIRECTORY ${dir})
      get_filename_component(prefix ${dir} NAME)
      list(APPEND known_folders module/${prefix})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES known_folders)
  list(SORT known_folders)
  foreach(folder ${known_folders})
    cae_layer_of(${folder} l)
    string(APPEND manifest "folder ${folder}: ${l}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/cae_layers.txt CONTENT "${manifest}")

endfunction()

# The suites (folders of tests/) whose sources name their own folder with CAE_TEST_SOURCE_DIR.
set(CAE_TEST_SOURCE_DIR_SUITES fuzz deps main_job mwr)
# Suites whose cases must each run in a fresh process. kernel/topo: many cases leave the entities
# they make to the kernel's roll-back log, and one case discards that log, after which the leak
# checker reports them.
set(CAE_TEST_PER_CASE_SUITES kernel/topo)
# Suites whose cases take seconds each (real parts read and meshed, the part job run): ctest
# starts their shards first, so that none of them is left running alone at the end of a run on
# few cores (on two cores the sanitizer pass's tests took 138 s in file order, 128 s so; smaller
# shards of them took 148 s, each process start costing more than the balance gained).
set(CAE_TEST_SLOW_SUITES kernel/parts main_job kernel/ops_bool kernel/cells)

function(cae_build_tests)
  file(GLOB_RECURSE fixture_srcs CONFIGURE_DEPENDS ${CAE_ROOT}/tests/fixtures/*.cpp)
  if(fixture_srcs)
    # A static archive without links of its own: a program takes the fixtures it calls, and
    # links the layers they need because its own includes are followed through them (below).
    add_library(cae_fixtures STATIC ${fixture_srcs})
    target_include_directories(cae_fixtures PUBLIC ${CAE_ROOT}/tests ${CAE_INCLUDE_ROOTS})
    target_link_libraries(cae_fixtures PUBLIC Eigen3::Eigen cae_occt cae_lpsolve)
    cae_warnings(cae_fixtures)
    cae_test_sanitize(cae_fixtures)
  endif()
  cae_scan_fixtures()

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
    if(TARGET cae_fixtures)
      target_link_libraries(${name} PRIVATE cae_fixtures)
    endif()
    cae_suite_links(${name} "${rel}" "${srcs}")
    # Every layer a suite links is loaded, so the library's start starts all of their modules.
    target_link_options(${name} PRIVATE "LINKER:--no-as-needed")
    target_link_libraries(${name} PRIVATE cae_occt SQLite::SQLite3 GTest::gtest GTest::gtest_main)
    cae_warnings(${name})
    cae_pch(${name} tests)
    cae_test_optimize(${name})
    cae_test_sanitize(${name})
    cae_test_unity(${name} "${srcs}")
    if(name STREQUAL "test_kernel_parts")
      # Machined parts read from STEP files (CI puts shared/ beside the clone).
      target_link_libraries(${name} PRIVATE cae_occt_step)
      set_property(SOURCE ${srcs} APPEND PROPERTY COMPILE_DEFINITIONS "CAE_PARTS_DIR=\"${CAE_ROOT}/examples/parts\"")
    endif()
    if(name STREQUAL "test_deps")
      # The layers as the build made them, checked against the include rules.
      set_property(SOURCE ${srcs} APPEND PROPERTY COMPILE_DEFINITIONS "CAE_LAYERS_FILE=\"${CMAKE_BINARY_DIR}/cae_layers.txt\"")
    endif()
    if(name STREQUAL "test_main_job")
      # Writes the hard parts it meshes as STEP files.
      target_link_libraries(${name} PRIVATE cae_occt_step)
      # Runs the example programs.
      file(GLOB example_srcs CONFIGURE_DEPENDS ${CAE_ROOT}/examples/*.cpp)
      foreach(example ${example_srcs})
        get_filename_component(stem ${example} NAME_WE)
        add_dependencies(${name} ${stem})
      endforeach()
      add_dependencies(${name} library_use)
    endif()
    cae_sanitizer_options(${name})
    cae_register_suite(${name} "${rel}" "${srcs}")
  endforeach()
endfunction()

# What a suite links: the layer of every folder its sources include, directly or through the
# fixtures they include (a fixture header brings the fixture source of the same name, or the
# fixture sources that include it when it has none). A suite whose includes name no layer links libcae, the whole library. Includes are read when
# CMake configures: a suite that starts to include a higher layer needs a fresh configure.
function(cae_include_folders file out_folders out_fixtures)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  set(folders "")
  set(fixtures "")
  foreach(line ${lines})
    if(NOT line MATCHES "include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(inc ${CMAKE_MATCH_1})
    set(first "")
    if(inc MATCHES "^([^/]+)/")
      set(first ${CMAKE_MATCH_1})
    endif()
    if(inc MATCHES "^fixtures/([^/]+)\\.h$")
      list(APPEND fixtures ${CMAKE_MATCH_1})
    elseif(first AND IS_DIRECTORY ${CAE_ROOT}/module/${first})
      list(APPEND folders module/${first})
    elseif(first AND IS_DIRECTORY ${CAE_ROOT}/platform/${first})
      list(APPEND folders platform/${first})
    elseif(EXISTS ${CAE_ROOT}/generated/include/${inc})
      list(APPEND folders generated)
    endif()
  endforeach()
  set(${out_folders} ${folders} PARENT_SCOPE)
  set(${out_fixtures} ${fixtures} PARENT_SCOPE)
endfunction()

function(cae_scan_fixtures)
  set(dir ${CAE_ROOT}/tests/fixtures)
  file(GLOB headers ${dir}/*.h)
  file(GLOB sources ${dir}/*.cpp)
  foreach(h ${headers})
    get_filename_component(stem ${h} NAME_WE)
    set(files ${h})
    if(EXISTS ${dir}/${stem}.cpp)
      list(APPEND files ${dir}/${stem}.cpp)
    else()
      foreach(cpp ${sources})
        file(STRINGS ${cpp} hit REGEX "include[ \t]*\"fixtures/${stem}\\.h\"")
        if(hit)
          list(APPEND files ${cpp})
        endif()
      endforeach()
    endif()
    set(all_folders "")
    set(all_fixtures "")
    foreach(f ${files})
      cae_include_folders(${f} folders fixtures)
      list(APPEND all_folders ${folders})
      list(APPEND all_fixtures ${fixtures})
    endforeach()
    set_property(GLOBAL PROPERTY CAE_FIXTURE_FOLDERS_${stem} ${all_folders})
    set_property(GLOBAL PROPERTY CAE_FIXTURE_USES_${stem} ${all_fixtures})
  endforeach()
endfunction()

# Suites whose links are not what their includes say: the library's start is tested over the
# whole library (libcae), and the dependency rules are read from the tree without the library.
set(CAE_TEST_LINKS_cae cae)
set(CAE_TEST_LINKS_deps NONE)

function(cae_suite_links name rel srcs)
  if(DEFINED CAE_TEST_LINKS_${rel})
    if(NOT CAE_TEST_LINKS_${rel} STREQUAL "NONE")
      target_link_libraries(${name} PRIVATE ${CAE_TEST_LINKS_${rel}})
    endif()
    return()
  endif()
  list(GET srcs 0 first)
  get_filename_component(dir ${first} DIRECTORY)
  file(GLOB local_headers ${dir}/*.h)
  set(folders "")
  set(pending "")
  foreach(f ${srcs} ${local_headers})
    cae_include_folders(${f} fs fx)
    list(APPEND folders ${fs})
    list(APPEND pending ${fx})
  endforeach()
  set(seen "")
  while(pending)
    list(POP_FRONT pending stem)
    if(stem IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${stem})
    get_property(fs GLOBAL PROPERTY CAE_FIXTURE_FOLDERS_${stem})
    get_property(fx GLOBAL PROPERTY CAE_FIXTURE_USES_${stem})
    list(APPEND folders ${fs})
    list(APPEND pending ${fx})
  endwhile()
  set(links "")
  foreach(folder ${folders})
    cae_layer_of(${folder} layer)
    list(APPEND links cae_layer_${layer})
  endforeach()
  if(NOT links)
    set(links cae)
  endif()
  list(REMOVE_DUPLICATES links)
  target_link_libraries(${name} PRIVATE ${links})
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
    set(cost 0)
    if(rel IN_LIST CAE_TEST_SLOW_SUITES)
      set(cost 1000)
    endif()
    math(EXPR shards "(${cases} + ${CAE_TEST_SHARD_SIZE} - 1) / ${CAE_TEST_SHARD_SIZE}")
    if(shards LESS 1)
      set(shards 1)
    endif()
    math(EXPR last "${shards} - 1")
    foreach(i RANGE ${last})
      add_test(NAME ${name}:${i} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
      set_tests_properties(${name}:${i} PROPERTIES TIMEOUT 900 COST ${cost}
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
    if(TARGET cae_fixtures)
      target_link_libraries(bench_${stem} PRIVATE cae_fixtures)
    endif()
    target_link_libraries(bench_${stem} PRIVATE cae cae_occt cae_tetgen benchmark::benchmark SQLite::SQLite3)
    if(stem MATCHES "_parts$")
      # Benchmarks on the real parts read their STEP files.
      target_link_libraries(bench_${stem} PRIVATE cae_occt_step)
    endif()
    if(stem MATCHES "^solver2d_")
      # The constraint solver's benchmarks run the open solver library (libslvs) beside ours.
      find_library(CAE_SLVS_LIB slvs REQUIRED)
      target_link_libraries(bench_${stem} PRIVATE ${CAE_SLVS_LIB})
    endif()
    cae_warnings(bench_${stem})
    cae_pch(bench_${stem} bench)
  endforeach()
endfunction()

# The dynamic loader looks every symbol a library binds up in the program's libraries in their
# search order (the program's own, then those it needs, breadth first), and the job runs once a
# part: most of a small part's start went on those searches, nine in ten of them made for Open
# CASCADE's libraries, which came after the twelve of ours. The program needs first the libraries
# that the most symbols are bound to (counted with LD_DEBUG=bindings on a part run): each search
# then ends after about ten libraries instead of about twenty-four. Only the program's own list
# changes: the libraries and what a host links are as before, and a name defined twice (an inline
# function both instantiate) is the same code in either.
function(cae_symbol_search_order target)
  # As options, ahead of the program's objects: CMake orders the libraries it links by their
  # dependencies, each before those it needs, which is the slow order here.
  set(order "LINKER:--no-as-needed")
  foreach(lib TKSTEPBase cae_layer_kernel TKXSBase TKMath TKGeomAlgo TKSTEPAttr TKGeomBase TKernel TKG3d
              TKBool TKBO TKTopAlgo TKSTEP TKFillet TKBRep TKOffset TKShHealing TKMesh TKSTEP209 sqlite3
              cae_layer_sketches TKG2d cae_layer_app TKFeat cae_layer_model cae_layer_meshes
              cae_layer_features cae_layer_wrappers)
    if(lib STREQUAL "sqlite3")
      list(APPEND order ${SQLite3_LIBRARY})
    elseif(lib MATCHES "^TK")
      # An engine build without one of these libraries only loses the order's gain for it.
      set(file ${OpenCASCADE_LIBRARY_DIR}/${CMAKE_SHARED_LIBRARY_PREFIX}${lib}${CMAKE_SHARED_LIBRARY_SUFFIX})
      if(EXISTS "${file}")
        list(APPEND order ${file})
      endif()
    else()
      list(APPEND order $<TARGET_FILE:${lib}>)
    endif()
  endforeach()
  target_link_options(${target} PRIVATE ${order})
endfunction()

# One program per examples/<name>.cpp, with the sources of examples/<name>/ beside it (steps that
# need a translation unit of their own). The part job (examples/part_mesh/) is compiled once, as
# an object library that both its own program and the demonstration link: the demonstration fills
# its block from the surface the part job makes.
function(cae_build_examples)
  file(GLOB job_srcs CONFIGURE_DEPENDS ${CAE_ROOT}/examples/part_mesh/*.cpp)
  add_library(cae_part_job OBJECT ${job_srcs})
  # Hosts read parts with Open CASCADE's STEP reader; examples/parts/ holds the parts they mesh.
  target_link_libraries(cae_part_job PUBLIC cae cae_occt_step)
  cae_warnings(cae_part_job)
  cae_library_unity(cae_part_job examples/part_mesh "${job_srcs}")
  file(GLOB example_srcs CONFIGURE_DEPENDS ${CAE_ROOT}/examples/*.cpp)
  foreach(src ${example_srcs})
    get_filename_component(stem ${src} NAME_WE)
    set(extra "")
    if(NOT stem STREQUAL "part_mesh")
      file(GLOB extra CONFIGURE_DEPENDS ${CAE_ROOT}/examples/${stem}/*.cpp)
    endif()
    add_executable(${stem} ${src} ${extra})
    if(stem STREQUAL "part_mesh")
      cae_symbol_search_order(${stem})
    endif()
    if(stem STREQUAL "part_mesh" OR stem STREQUAL "cae_demo")
      target_link_libraries(${stem} PRIVATE cae_part_job)
    endif()
    target_link_libraries(${stem} PRIVATE cae cae_occt_step)
    target_compile_definitions(${stem} PRIVATE "CAE_EXAMPLES_DIR=\"${CAE_ROOT}/examples\"")
    # The main-job test runs them: in the sanitizer build they carry the tests' settings.
    cae_sanitizer_options(${stem})
    cae_warnings(${stem})
  endforeach()
  # The host program of the README, a CMake project of its own over the installed package
  # (examples/library_use/CMakeLists.txt), is also built here against the tree.
  add_executable(library_use ${CAE_ROOT}/examples/library_use/library_use.cpp)
  target_link_libraries(library_use PRIVATE cae cae_occt_step)
  cae_sanitizer_options(library_use)
  cae_warnings(library_use)
endfunction()

# libFuzzer targets: one program per reader, fuzz_<target>, from tests/fuzz (clang, CAE_FUZZ=ON).
# The targets' sources are compiled once, for every program.
function(cae_build_fuzzers)
  set(fuzz_dir ${CAE_ROOT}/tests/fuzz)
  file(GLOB target_srcs CONFIGURE_DEPENDS ${fuzz_dir}/fuzz_*targets.cpp)
  add_library(cae_fuzz_targets OBJECT ${target_srcs})
  target_include_directories(cae_fuzz_targets PRIVATE ${CAE_ROOT}/tests)
  target_link_libraries(cae_fuzz_targets PUBLIC cae_fixtures cae cae_occt)
  cae_warnings(cae_fuzz_targets)
  foreach(target kernel_text kernel_binary flat_restore blob model_database ske_sketch skc_sketch expression
                 feature_list model_file import_holder)
    add_executable(fuzz_${target} ${fuzz_dir}/libfuzzer_entry.cc)
    target_include_directories(fuzz_${target} PRIVATE ${CAE_ROOT}/tests)
    target_compile_definitions(fuzz_${target} PRIVATE CAE_FUZZ_TARGET=${target})
    target_link_libraries(fuzz_${target} PRIVATE cae_fuzz_targets)
    target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
    cae_sanitizer_options(fuzz_${target})
    cae_warnings(fuzz_${target})
  endforeach()
endfunction()
