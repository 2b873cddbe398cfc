# Debian packages of the install components (cpack -G DEB in a build configured for /usr):
#   libnumerics1      runtime: libnumerics_stk, libnumerics_reg and their runtimes (Multi-Arch: same)
#   libnumerics-dev   dev: headers, pkg-config files, CMake package, section 3 pages, README and docs
#   numerics-tools    tools: numcalc and its page (numerics-tools-i386: numcalc-i386)
# The i386 build makes i386 packages with the i386 multiarch paths, so both sets install side by side:
# the library packages are Multi-Arch: same, the calculators have a name and a package per architecture.
set(NUMERICS_DEB_CONTACT "the numerics developers <numerics@example.org>")
if(NUMERICS_ARCH STREQUAL "i386")
  set(NUMERICS_DEB_ARCH i386)
else()
  set(NUMERICS_DEB_ARCH amd64)
endif()
set(NUMERICS_DEB_PACKAGES runtime libnumerics${PROJECT_VERSION_MAJOR} dev libnumerics-dev tools numerics-tools${NUMERICS_NUMCALC_SUFFIX})

# Every package carries its Debian copyright file and changelog in /usr/share/doc/<package>; they are
# installed only by a build for /usr (or with NUMERICS_DEBIAN_DOCS), which is what the packages are made
# from. Both are the same bytes on every architecture (Multi-Arch: same wants that).
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(debian_docs_default ON)
else()
  set(debian_docs_default OFF)
endif()
option(NUMERICS_DEBIAN_DOCS "Install the Debian copyright and changelog files and compress the man pages"
       ${debian_docs_default})
if(NUMERICS_DEBIAN_DOCS)
  set(deb ${PROJECT_BINARY_DIR}/debian)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
  string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" license "${license}")
  string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
  string(REGEX REPLACE "\n([^\n])" "\n \\1" license " ${license}")
  file(WRITE ${deb}/copyright "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: numerics
Upstream-Contact: ${NUMERICS_DEB_CONTACT}

Files: *
Copyright: 2026 the numerics developers
License: Expat
${license}")
  file(WRITE ${deb}/changelog.Debian "numerics (${PROJECT_VERSION}-1) unstable; urgency=medium

  * Release ${PROJECT_VERSION}; CHANGELOG.md in /usr/share/doc/numerics lists the changes.

 -- ${NUMERICS_DEB_CONTACT}  Fri, 25 Dec 2026 12:00:00 +0000
")
  execute_process(COMMAND gzip -9nf ${deb}/changelog.Debian COMMAND_ERROR_IS_FATAL ANY)
  set(pairs ${NUMERICS_DEB_PACKAGES})
  while(pairs)
    list(POP_FRONT pairs component name)
    install(FILES ${deb}/copyright ${deb}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${name}
            COMPONENT ${component})
  endwhile()
  # Installed pages are compressed, as Debian wants them (install(CODE) of each component runs last).
  foreach(component dev tools)
    install(CODE "
      file(GLOB_RECURSE pages \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/*.[0-9]\")
      if(pages)
        execute_process(COMMAND gzip -9nf \${pages} COMMAND_ERROR_IS_FATAL ANY)
      endif()" COMPONENT ${component})
  endforeach()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME numerics)
set(CPACK_PACKAGE_VENDOR "the numerics developers")
set(CPACK_PACKAGE_CONTACT "${NUMERICS_DEB_CONTACT}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev tools)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${NUMERICS_DEB_ARCH})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.org/numerics")

set(version ${PROJECT_VERSION}-1)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libnumerics${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
file(WRITE ${PROJECT_BINARY_DIR}/debian/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/triggers)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "math runtime library for 32-bit x86 compilers
numerics_stk and numerics_reg: the C math functions, Fortran intrinsics,
error reporting through a replaceable handler, classification, software
80-bit arithmetic and decimal text conversion, in two naming and calling
conventions, with their runtime stand-ins.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libnumerics-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libnumerics${PROJECT_VERSION_MAJOR} (= ${version})")
set(CPACK_COMPONENT_DEV_DESCRIPTION "math runtime library for 32-bit x86 compilers (development files)
The headers, pkg-config files (numerics_stk, numerics_reg), the CMake
package (find_package(numerics) gives numerics::stk and numerics::reg),
the section 3 manual pages and the documentation.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME numerics-tools${NUMERICS_NUMCALC_SUFFIX})
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION math)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION "calculator for the numerics math runtime library
numcalc calls any export of the numerics libraries by name and shows the
result with its bit pattern, errno and the library's report.")

# The dependencies on the C and C++ libraries are read from the built files when packaging
# (cmake/NumericsPackageDepends.cmake): the newest C library symbol version they use.
set(NUMERICS_DEB_VERSION ${version})
configure_file(${PROJECT_SOURCE_DIR}/cmake/NumericsPackageDepends.cmake.in
               ${PROJECT_BINARY_DIR}/NumericsPackageDepends.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/NumericsPackageDepends.cmake)
# The library packages are Multi-Arch: same (their files outside the multiarch folders are the same bytes
# on every architecture). This CPack writes no Multi-Arch field, so the packages get it once made.
set(CPACK_NUMERICS_MULTIARCH_SAME ${CPACK_DEBIAN_RUNTIME_PACKAGE_NAME} ${CPACK_DEBIAN_DEV_PACKAGE_NAME})
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/NumericsPackageMultiArch.cmake)
include(CPack)
