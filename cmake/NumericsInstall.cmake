# Install rules, in three components: runtime (the two libraries with their runtime stand-ins), dev (the
# client headers, pkg-config files, the CMake package, the development links, section 3 pages, the
# README and docs/) and tools (numcalc and its page). cmake/NumericsPackage.cmake makes Debian packages
# of them.
include(CMakePackageConfigHelpers)

# The package configuration: in the library folder where find_package looks in it (lib, lib/<multiarch>),
# else (lib32, lib64, which Debian's CMake does not search) in lib/cmake/numerics-<target>. Its version
# file turns away clients of the other pointer size.
if(CMAKE_INSTALL_LIBDIR STREQUAL "lib" OR CMAKE_INSTALL_LIBDIR MATCHES "^lib/")
  set(NUMERICS_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/numerics)
else()
  set(NUMERICS_CMAKE_DIR lib/cmake/numerics-${NUMERICS_ARCH})
endif()

# Without -fno-builtin, the compilers fold or inline these standard names, so a client's call never
# reaches numerics_stk (sin(0.5) becomes a constant, fabs and floor become instructions). The reg build's
# names carry an underscore and are not affected. The pkg-config file and the numerics::stk target carry
# -fno-builtin-<name> for exactly these; README.md lists them.
set(NUMERICS_BUILTIN_NAMES
  finite sqrt hypot cabs fabs floor ceil fmod modf frexp ldexp exp log log10 log2 sin cos tan asin acos
  atan atan2 pow cosh sinh tanh acosh asinh atanh j0 j1 jn y0 y1 yn)
list(TRANSFORM NUMERICS_BUILTIN_NAMES PREPEND -fno-builtin- OUTPUT_VARIABLE NUMERICS_NO_BUILTIN_FLAGS)

# pkg-config files find the prefix from where they are installed (<prefix>/<libdir>/pkgconfig), so that
# the same file serves a DESTDIR staging root, an unpacked package and a prefix given at install time.
# An absolute libdir or includedir is written as it is.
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
if(NUMERICS_PKGCONFIG_RPATH)
  set(NUMERICS_PC_RPATH " -Wl,-rpath,\${libdir}")
else()
  set(NUMERICS_PC_RPATH "")
endif()

foreach(build stk reg)
  set_target_properties(numerics_${build} cruntime_${build} PROPERTIES INSTALL_RPATH "$ORIGIN")
  set_target_properties(numerics_${build} PROPERTIES EXPORT_NAME ${build})
  target_include_directories(numerics_${build} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  if(build STREQUAL "reg")
    target_compile_definitions(numerics_${build} INTERFACE $<INSTALL_INTERFACE:NUMERICS_REG>)
    set(NUMERICS_PC_CFLAGS " -DNUMERICS_REG")
  else()
    target_compile_options(numerics_${build} INTERFACE
      "$<INSTALL_INTERFACE:$<$<COMPILE_LANGUAGE:C,CXX>:${NUMERICS_NO_BUILTIN_FLAGS}>>")
    list(JOIN NUMERICS_NO_BUILTIN_FLAGS " " NUMERICS_PC_CFLAGS)
    string(PREPEND NUMERICS_PC_CFLAGS " ")
  endif()
  set_target_properties(cruntime_${build} PROPERTIES EXPORT_NAME cruntime_${build})
  # (Win32: the DLLs are RUNTIME files, to bin/; their import libraries ARCHIVE files, to lib/.)
  install(TARGETS numerics_${build} cruntime_${build} EXPORT numericsTargets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
  if(NUMERICS_ARCH STREQUAL "win32")
    # The module-definition file: what an MSVC user makes an import library from.
    install(FILES ${NUMERICS_GENERATED}/${build}/numerics_${build}.def DESTINATION ${CMAKE_INSTALL_LIBDIR}
            COMPONENT dev)
  endif()

  set(NUMERICS_PC_BUILD ${build})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/numerics.pc.in ${CMAKE_BINARY_DIR}/pkgconfig/numerics_${build}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/pkgconfig/numerics_${build}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
          COMPONENT dev)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/mathlib/include/numerics.h ${PROJECT_SOURCE_DIR}/mathlib/include/numerics_types.h
              ${NUMERICS_GENERATED}/include/numerics_exports.h ${NUMERICS_GENERATED}/include/numerics_version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)

install(EXPORT numericsTargets NAMESPACE numerics:: DESTINATION ${NUMERICS_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/numericsConfig.cmake.in
  ${CMAKE_BINARY_DIR}/cmake/numericsConfig.cmake INSTALL_DESTINATION ${NUMERICS_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/cmake/numericsConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/cmake/numericsConfig.cmake ${CMAKE_BINARY_DIR}/cmake/numericsConfigVersion.cmake
        DESTINATION ${NUMERICS_CMAKE_DIR} COMPONENT dev)

# Section 3 pages, written from the export list at configure time (cmake/NumericsManPages.cmake).
install(DIRECTORY ${NUMERICS_GENERATED}/man/man3 DESTINATION ${CMAKE_INSTALL_MANDIR} COMPONENT dev)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT dev)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT dev
        PATTERN man EXCLUDE)

# numcalc loads the libraries of its own target, so the i386 one is numcalc-i386 (with its page under
# that name) and both calculators can stand in one prefix.
if(NUMERICS_ARCH STREQUAL "i386")
  set(NUMERICS_NUMCALC_SUFFIX -i386)
else()
  set(NUMERICS_NUMCALC_SUFFIX "")
endif()
if(TARGET numcalc)
  set_target_properties(numcalc PROPERTIES OUTPUT_NAME numcalc${NUMERICS_NUMCALC_SUFFIX})
  install(TARGETS numcalc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/man/numcalc.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          RENAME numcalc${NUMERICS_NUMCALC_SUFFIX}.1 COMPONENT tools)
endif()
