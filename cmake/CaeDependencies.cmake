# Finds the engines the library is built on. Nothing is downloaded: scripts/setup installs the
# Debian packages beforehand.

# Open CASCADE's config adds compile definitions to the calling directory; keep ours clean.
get_directory_property(_cae_saved_defs COMPILE_DEFINITIONS)
find_package(OpenCASCADE CONFIG REQUIRED
             COMPONENTS FoundationClasses ModelingData ModelingAlgorithms)
set_directory_properties(PROPERTIES COMPILE_DEFINITIONS "${_cae_saved_defs}")
if(OpenCASCADE_VERSION VERSION_LESS 7.6)
  message(FATAL_ERROR "Open CASCADE 7.6 or newer is required, found ${OpenCASCADE_VERSION}")
endif()
add_library(cae_occt INTERFACE)
target_include_directories(cae_occt SYSTEM INTERFACE ${OpenCASCADE_INCLUDE_DIR})
target_link_libraries(cae_occt INTERFACE
  TKernel TKMath TKG2d TKG3d TKGeomBase TKBRep TKGeomAlgo TKTopAlgo TKPrim TKBO TKBool
  TKShHealing TKFeat TKOffset TKMesh TKFillet)

find_package(Eigen3 3.4 REQUIRED NO_MODULE)
find_package(SQLite3 REQUIRED)
find_package(Threads REQUIRED)

# lp_solve: only the PIC static archive is usable in a shared library.
find_path(CAE_LPSOLVE_INCLUDE lpsolve/lp_lib.h REQUIRED)
find_library(CAE_LPSOLVE_LIB NAMES liblpsolve55_pic.a lpsolve55_pic REQUIRED)
find_library(CAE_COLAMD_LIB colamd REQUIRED)
add_library(cae_lpsolve INTERFACE)
target_include_directories(cae_lpsolve SYSTEM INTERFACE ${CAE_LPSOLVE_INCLUDE})
target_link_libraries(cae_lpsolve INTERFACE ${CAE_LPSOLVE_LIB} ${CAE_COLAMD_LIB} dl m)

# TetGen, library build.
find_path(CAE_TETGEN_INCLUDE tetgen.h REQUIRED)
find_library(CAE_TETGEN_LIB tet REQUIRED)
add_library(cae_tetgen INTERFACE)
target_include_directories(cae_tetgen SYSTEM INTERFACE ${CAE_TETGEN_INCLUDE})
target_compile_definitions(cae_tetgen INTERFACE TETLIBRARY)
target_link_libraries(cae_tetgen INTERFACE ${CAE_TETGEN_LIB})

# Open CASCADE's STEP reader: the library never links it; the main-job example (a host program
# reading parts) and the tests that read the real parts do.
get_directory_property(_cae_saved_defs COMPILE_DEFINITIONS)
find_package(OpenCASCADE CONFIG REQUIRED COMPONENTS DataExchange)
set_directory_properties(PROPERTIES COMPILE_DEFINITIONS "${_cae_saved_defs}")
add_library(cae_occt_step INTERFACE)
target_link_libraries(cae_occt_step INTERFACE cae_occt TKXSBase TKSTEPBase TKSTEP)

if(CAE_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(CAE_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
