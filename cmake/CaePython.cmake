# The Python module `cae` (pybind11), built when the build finds Python's development files and
# pybind11 (Debian's python3-dev and pybind11-dev). It is made in build/python/, so that
# `PYTHONPATH=build/python` imports it from the build tree, and installed with the library under
# lib/python3.X/site-packages of the prefix, finding the library's layers beside it.
option(CAE_BUILD_PYTHON "Build the Python module cae when Python and pybind11 are found" ON)

function(cae_build_python)
  # Written below when the module is built; the C++ suites that run Python skip without it.
  file(REMOVE ${CMAKE_BINARY_DIR}/python/interpreter)
  if(NOT CAE_BUILD_PYTHON OR CAE_TEST_DIRS OR NOT CAE_BUILD_EXAMPLES)
    # The module reads parts with the main job's STEP reader (examples/part_mesh).
    return()
  endif()
  if(CAE_SANITIZE)
    # The interpreter does not load the sanitizers' runtime first, so an instrumented module
    # cannot be imported; the sanitizer build guards the library through its C++ suites.
    message(STATUS "Python module cae: not built in a sanitizer build")
    return()
  endif()
  if(NOT Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
    # The distribution's interpreter, whose numpy and pytest the tests use.
    set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The Python the module is built for")
  endif()
  find_package(Python3 COMPONENTS Interpreter Development.Module)
  if(NOT Python3_FOUND)
    message(STATUS "Python module cae: not built (no Python development files)")
    return()
  endif()
  find_package(pybind11 CONFIG QUIET)
  if(NOT pybind11_FOUND)
    message(STATUS "Python module cae: not built (no pybind11)")
    return()
  endif()
  message(STATUS "Python module cae: built for ${Python3_EXECUTABLE} (${Python3_VERSION})")
  set(CAE_PYTHON_EXECUTABLE ${Python3_EXECUTABLE} PARENT_SCOPE)

  file(GLOB srcs CONFIGURE_DEPENDS ${CAE_ROOT}/python/src/*.cpp)
  # NO_EXTRAS: no link-time optimisation or stripping (the library it binds is built without).
  pybind11_add_module(cae_python MODULE NO_EXTRAS ${srcs} ${CAE_ROOT}/examples/part_mesh/step_part.cpp)
  target_include_directories(cae_python PRIVATE ${CAE_ROOT}/python/src ${CAE_ROOT}/examples/part_mesh)
  # Every layer stays loaded, so the library's start starts all of their modules.
  target_link_options(cae_python PRIVATE "LINKER:--no-as-needed")
  target_link_libraries(cae_python PRIVATE cae cae_occt_step)
  set_target_properties(cae_python PROPERTIES
    OUTPUT_NAME cae
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/python
    INSTALL_RPATH "$ORIGIN/../.."
    # The library's singletons (the current model database, the progress service) live in
    # header templates: hidden in the module they would be copies of their own, not the library's.
    CXX_VISIBILITY_PRESET default
    VISIBILITY_INLINES_HIDDEN OFF)
  cae_warnings(cae_python)

  # The interpreter the module is for, for the C++ suites that run Python (tests/main_job).
  file(WRITE ${CMAKE_BINARY_DIR}/python/interpreter "${Python3_EXECUTABLE}\n")

  set(site ${CMAKE_INSTALL_LIBDIR}/python${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}/site-packages)
  set(CAE_PYTHON_SITE ${site} PARENT_SCOPE)
  install(TARGETS cae_python LIBRARY DESTINATION ${site})
  if(TARGET test_main_job)
    add_dependencies(test_main_job cae_python)
  endif()
endfunction()

# The Python tests (python/tests, pytest) as ctest entries: one per test file, so that ctest runs
# them side by side. They import the module from build/python.
function(cae_python_tests)
  if(NOT TARGET cae_python)
    return()
  endif()
  execute_process(COMMAND ${CAE_PYTHON_EXECUTABLE} -c "import pytest"
                  RESULT_VARIABLE no_pytest OUTPUT_QUIET ERROR_QUIET)
  if(no_pytest)
    message(STATUS "Python tests: not run (no pytest for ${CAE_PYTHON_EXECUTABLE})")
    return()
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CAE_ROOT}/python/tests/test_*.py)
  foreach(test ${tests})
    get_filename_component(stem ${test} NAME_WE)
    add_test(NAME python_${stem}
             COMMAND ${CAE_PYTHON_EXECUTABLE} -m pytest -q -p no:cacheprovider ${test}
             WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(python_${stem} PROPERTIES TIMEOUT 600
                         ENVIRONMENT "PYTHONPATH=${CMAKE_BINARY_DIR}/python;CAE_SOURCE_DIR=${CAE_ROOT};CAE_BUILD_DIR=${CMAKE_BINARY_DIR}")
  endforeach()
endfunction()
