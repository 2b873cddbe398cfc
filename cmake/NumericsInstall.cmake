# Install rules, in components: one per shared library (numerics_stk, numerics_reg, cruntime_stk,
# cruntime_reg: a package per SONAME), dev (the client headers, pkg-config files, the CMake package, the
# development links, the static libraries, section 3 pages), doc (the README, the changelog and docs/) and
# tools (numcalc and its page). cmake/NumericsPackage.cmake makes Debian packages of them.
include(CMakePackageConfigHelpers)

# The package configuration: in the library folder where find_package looks in it (lib, lib/<multiarch>),
# else (lib32, lib64, which Debian's CMake does not search) in lib/cmake/numerics-<target>. Its version
# file turns away clients of the other pointer size.
if(CMAKE_INSTALL_LIBDIR STREQUAL "lib" OR CMAKE_INSTALL_LIBDIR MATCHES "^lib/")
  set(NUMERICS_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/numerics)
else()
  set(NUMERICS_CMAKE_DIR lib/cmake/numerics-${NUMERICS_ARCH})
endif()

# pkg-config files find the prefix from where they are installed (<prefix>/<libdir>/pkgconfig), so that
# the same file serves a DESTDIR staging root and a prefix given at install time; a build for /usr names
# it (below). An absolute libdir or includedir is written as it is.
option(NUMERICS_PKGCONFIG_RPATH "pkg-config Libs also add -Wl,-rpath to the library folder" OFF)
file(RELATIVE_PATH NUMERICS_PC_UP /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" NUMERICS_PC_UP "${NUMERICS_PC_UP}")
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(NUMERICS_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(NUMERICS_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
# A build for /usr (the Debian packages) names prefix=/usr, so that pkg-config prints clean system paths
# (an unpacked package is read with PKG_CONFIG_SYSROOT_DIR).
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(NUMERICS_PC_PREFIX "# The system's prefix.\nprefix=/usr")
else()
  set(NUMERICS_PC_PREFIX "# Relocatable: the prefix is found from where this file is installed (<prefix>/<libdir>/pkgconfig).\nprefix=\${pcfiledir}/${NUMERICS_PC_UP}")
endif()
if(NUMERICS_PKGCONFIG_RPATH)
  set(NUMERICS_PC_RPATH " -Wl,-rpath,\${libdir}")
else()
  set(NUMERICS_PC_RPATH "")
endif()

foreach(build stk reg)
  # Outside the system's library folders, the library finds its runtime beside it; under /usr the
  # dynamic linker's own search finds it, and the libraries carry no run path.
  if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set_target_properties(numerics_${build} numerics_cruntime_${build} PROPERTIES INSTALL_RPATH "$ORIGIN")
  endif()
  set_target_properties(numerics_${build} PROPERTIES EXPORT_NAME ${build})
  # The usage requirements (cmake/NumericsUsage.cmake), as the pkg-config file's Cflags.
  if(build STREQUAL "reg")
    set(NUMERICS_PC_CFLAGS " -DNUMERICS_REG")
  else()
    list(JOIN NUMERICS_NO_BUILTIN_FLAGS " " NUMERICS_PC_CFLAGS)
    string(PREPEND NUMERICS_PC_CFLAGS " ")
  endif()
  set_target_properties(numerics_cruntime_${build} PROPERTIES EXPORT_NAME cruntime_${build})
  # (Win32: the DLLs are RUNTIME files, to bin/; their import libraries ARCHIVE files, to lib/.)
  foreach(library numerics cruntime)
    string(REGEX REPLACE "^cruntime" "numerics_cruntime" target ${library}_${build})
    install(TARGETS ${target} EXPORT numericsTargets
            LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${library}_${build} NAMELINK_COMPONENT dev
            RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${library}_${build}
            ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
  endforeach()
  if(NUMERICS_ARCH STREQUAL "win32")
    # The module-definition file: what an MSVC user makes an import library from.
    install(FILES ${NUMERICS_GENERATED}/${build}/numerics_${build}.def DESTINATION ${CMAKE_INSTALL_LIBDIR}
            COMPONENT dev)
  endif()
  if(NUMERICS_BUILD_STATIC)
    # The static libraries beside the shared ones; numerics::<build>_static links its runtime's archive.
    set_target_properties(numerics_${build}_static PROPERTIES EXPORT_NAME ${build}_static)
    set_target_properties(numerics_cruntime_${build}_static PROPERTIES EXPORT_NAME cruntime_${build}_static)
    install(TARGETS numerics_${build}_static numerics_cruntime_${build}_static EXPORT numericsTargets
            ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
    set(NUMERICS_PC_LIBS_PRIVATE "\nLibs.private: -lcruntime_${build}")
  else()
    set(NUMERICS_PC_LIBS_PRIVATE "")
  endif()

  set(NUMERICS_PC_BUILD ${build})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/numerics.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/numerics_${build}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/numerics_${build}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
          COMPONENT dev)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/mathlib/include/numerics.h ${PROJECT_SOURCE_DIR}/mathlib/include/numerics_types.h
              ${NUMERICS_GENERATED}/include/numerics_exports.h ${NUMERICS_GENERATED}/include/numerics_version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)

install(EXPORT numericsTargets NAMESPACE numerics:: DESTINATION ${NUMERICS_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/numericsConfig.cmake.in
  ${PROJECT_BINARY_DIR}/cmake/numericsConfig.cmake INSTALL_DESTINATION ${NUMERICS_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/cmake/numericsConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/cmake/numericsConfig.cmake ${PROJECT_BINARY_DIR}/cmake/numericsConfigVersion.cmake
        DESTINATION ${NUMERICS_CMAKE_DIR} COMPONENT dev)

# Section 3 pages, written from the export list at configure time (cmake/NumericsManPages.cmake).
install(DIRECTORY ${NUMERICS_GENERATED}/man/man3 DESTINATION ${CMAKE_INSTALL_MANDIR} COMPONENT dev)
# The licence is the Debian copyright file where that is installed (cmake/NumericsPackage.cmake).
set(NUMERICS_DOC_FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
if(NOT NUMERICS_DEBIAN_DOCS)
  list(APPEND NUMERICS_DOC_FILES ${PROJECT_SOURCE_DIR}/LICENSE)
endif()
install(FILES ${NUMERICS_DOC_FILES} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT doc)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT doc
        PATTERN man EXCLUDE)

# numcalc loads the libraries of its own target, so the i386 one is numcalc-i386 (with its page under
# that name) and both calculators can stand in one prefix.
if(NUMERICS_ARCH STREQUAL "i386")
  set(NUMERICS_NUMCALC_SUFFIX -i386)
else()
  set(NUMERICS_NUMCALC_SUFFIX "")
endif()
if(TARGET numerics_numcalc)
  set_target_properties(numerics_numcalc PROPERTIES OUTPUT_NAME numcalc${NUMERICS_NUMCALC_SUFFIX})
  install(TARGETS numerics_numcalc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/man/numcalc.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          RENAME numcalc${NUMERICS_NUMCALC_SUFFIX}.1 COMPONENT tools)
endif()
# The conformance checker likewise (numerics-conformance-i386), with the vectors it runs, which it finds
# from its own folder (bin/../share/numerics/conformance); the i386 ones in a folder of their own, so that
# both tools packages can be installed at once.
if(TARGET numerics_conformance)
  set_target_properties(numerics_conformance PROPERTIES OUTPUT_NAME numerics-conformance${NUMERICS_NUMCALC_SUFFIX})
  target_compile_definitions(numerics_conformance PRIVATE
    NUMERICS_CONFORMANCE_VECTORS="share/numerics/conformance${NUMERICS_NUMCALC_SUFFIX}")
  install(TARGETS numerics_conformance RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/man/numerics-conformance.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          RENAME numerics-conformance${NUMERICS_NUMCALC_SUFFIX}.1 COMPONENT tools)
  file(GLOB conformance_vectors CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/conformance/vectors/*.vec.gz)
  install(FILES ${conformance_vectors}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/numerics/conformance${NUMERICS_NUMCALC_SUFFIX} COMPONENT tools)
endif()
