# Install rules: the two libraries with their runtime stand-ins, the client headers, pkg-config files,
# a CMake package (find_package(numerics) gives numerics::stk and numerics::reg) and numcalc.
include(CMakePackageConfigHelpers)

# The package configuration of the i386 build stands beside the x86_64 one, in lib/cmake where every
# client's find_package looks; its version file turns away clients of the other pointer size.
if(NUMERICS_ARCH STREQUAL "i386")
  set(NUMERICS_CMAKE_DIR lib/cmake/numerics-i386)
else()
  set(NUMERICS_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/numerics)
endif()

foreach(build stk reg)
  set_target_properties(numerics_${build} cruntime_${build} PROPERTIES INSTALL_RPATH "$ORIGIN")
  set_target_properties(numerics_${build} PROPERTIES EXPORT_NAME ${build})
  target_include_directories(numerics_${build} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  if(build STREQUAL "reg")
    target_compile_definitions(numerics_${build} INTERFACE $<INSTALL_INTERFACE:NUMERICS_REG>)
  endif()
  set_target_properties(cruntime_${build} PROPERTIES EXPORT_NAME cruntime_${build})
  install(TARGETS numerics_${build} cruntime_${build} EXPORT numericsTargets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})

  set(NUMERICS_PC_BUILD ${build})
  if(build STREQUAL "reg")
    set(NUMERICS_PC_CFLAGS "-DNUMERICS_REG")
  else()
    set(NUMERICS_PC_CFLAGS "")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/numerics.pc.in ${CMAKE_BINARY_DIR}/pkgconfig/numerics_${build}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/pkgconfig/numerics_${build}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/mathlib/include/numerics.h ${PROJECT_SOURCE_DIR}/mathlib/include/numerics_types.h
              ${NUMERICS_GENERATED}/include/numerics_exports.h ${NUMERICS_GENERATED}/include/numerics_version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT numericsTargets NAMESPACE numerics:: DESTINATION ${NUMERICS_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/numericsConfig.cmake.in
  ${CMAKE_BINARY_DIR}/cmake/numericsConfig.cmake INSTALL_DESTINATION ${NUMERICS_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/cmake/numericsConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/cmake/numericsConfig.cmake ${CMAKE_BINARY_DIR}/cmake/numericsConfigVersion.cmake
        DESTINATION ${NUMERICS_CMAKE_DIR})

install(TARGETS numcalc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set_target_properties(numcalc PROPERTIES INSTALL_RPATH "")
install(FILES ${PROJECT_SOURCE_DIR}/docs/man/numcalc.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Section 3 pages, written from the export list at configure time (cmake/NumericsManPages.cmake).
install(DIRECTORY ${NUMERICS_GENERATED}/man/man3 DESTINATION ${CMAKE_INSTALL_MANDIR})
