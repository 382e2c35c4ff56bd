# What `cmake --install` puts under a prefix for a host program: the layer libraries and libcae,
# the public headers under include/cae (named from there as in the tree: `pmj/pmj_MeshJob.h`,
# `kernel/host/host_body.h`), a CMake package (`find_package(cae)` gives the imported target
# `cae::cae`) and a pkg-config file (`pkg-config --cflags --libs cae`). Both carry the engines'
# usage requirements: Open CASCADE's include folder and libraries (the STEP reader's too, since a
# host reads its parts with it), Eigen and SQLite, and the include folders of TetGen and lp_solve.
# A host that calls a layer's functions links that layer's library, so both name every layer;
# cae/impl/CAE_Module.h keeps libcae itself loaded (see there).

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

function(cae_install_library)
  if(CAE_TEST_DIRS)
    # A build of some suites only does not build every layer: there is nothing whole to install.
    return()
  endif()
  get_property(layers GLOBAL PROPERTY CAE_SHARED_LAYERS)
  install(TARGETS ${layers} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(DIRECTORY ${CAE_ROOT}/module/ ${CAE_ROOT}/platform/ ${CAE_ROOT}/generated/include/
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/cae
          FILES_MATCHING PATTERN "*.h" PATTERN "*.hxx")

  # The libraries' file names, top first, for the package files.
  set(names "")
  list(REVERSE layers)
  foreach(target ${layers})
    get_target_property(out ${target} OUTPUT_NAME)
    if(NOT out)
      set(out ${target})
    endif()
    list(APPEND names ${out})
  endforeach()

  get_target_property(occt_libs cae_occt INTERFACE_LINK_LIBRARIES)
  list(APPEND occt_libs TKXSBase TKSTEPBase TKSTEP)
  set(CAE_PKG_LAYERS "${names}")
  set(CAE_PKG_OCCT_LIBS "${occt_libs}")
  set(CAE_PKG_INCLUDES "${OpenCASCADE_INCLUDE_DIR}" "${CAE_TETGEN_INCLUDE}" "${CAE_LPSOLVE_INCLUDE}")
  list(REMOVE_DUPLICATES CAE_PKG_INCLUDES)
  # The compiler's own folder is searched anyway; naming it with -I would change the order in
  # which the C library's headers are found.
  list(REMOVE_ITEM CAE_PKG_INCLUDES /usr/include)
  set(CAE_PKG_LIBDIR ${CMAKE_INSTALL_LIBDIR})
  set(CAE_PKG_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR})
  set(CAE_PKG_OCCT_LIBDIR "${OpenCASCADE_LIBRARY_DIR}")

  set(pkgdir ${CMAKE_INSTALL_LIBDIR}/cmake/cae)
  file(RELATIVE_PATH CAE_CONFIG_UP /prefix/${pkgdir} /prefix)
  configure_file(${CAE_ROOT}/cmake/caeConfig.cmake.in ${CMAKE_BINARY_DIR}/package/caeConfig.cmake @ONLY)
  write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/caeConfigVersion.cmake
                                   VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${CMAKE_BINARY_DIR}/package/caeConfig.cmake ${CMAKE_BINARY_DIR}/package/caeConfigVersion.cmake
          DESTINATION ${pkgdir})

  # pkg-config: the prefix is found from the file's own place, so the installed tree can move.
  set(cflags "-I\${includedir}/cae")
  foreach(dir ${CAE_PKG_INCLUDES})
    string(APPEND cflags " -I${dir}")
  endforeach()
  set(libs "-L\${libdir} -Wl,-rpath,\${libdir}")
  foreach(name ${names})
    string(APPEND libs " -l${name}")
  endforeach()
  if(OpenCASCADE_LIBRARY_DIR)
    string(APPEND libs " -L${OpenCASCADE_LIBRARY_DIR}")
  endif()
  foreach(lib ${occt_libs})
    string(APPEND libs " -l${lib}")
  endforeach()
  set(CAE_PC_CFLAGS "${cflags}")
  set(CAE_PC_LIBS "${libs}")
  file(RELATIVE_PATH CAE_PC_UP /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
  configure_file(${CAE_ROOT}/cmake/cae.pc.in ${CMAKE_BINARY_DIR}/package/cae.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/package/cae.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()
