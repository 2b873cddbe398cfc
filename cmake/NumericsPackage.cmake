# The win32 configuration makes one ZIP package instead (cpack -G ZIP: NumericsPackageWin32.cmake).
if(NUMERICS_ARCH STREQUAL "win32")
  include(${CMAKE_CURRENT_LIST_DIR}/NumericsPackageWin32.cmake)
  return()
endif()

# Debian packages of the install components (cpack -G DEB in a build configured for /usr):
#   libnumerics-stk1, libnumerics-reg1, libcruntime-stk1, libcruntime-reg1
#                     one shared library each, named after its SONAME (Multi-Arch: same)
#   libnumerics-dev   dev: headers, pkg-config files, CMake package, development links, static libraries
#                     (with NUMERICS_BUILD_STATIC), section 3 pages
#   numerics-doc      doc: README, changelog and docs/ (Architecture: all)
#   numerics-tools    tools: numcalc and its page (numerics-tools-i386: numcalc-i386)
# with a -dbgsym package of the debug information for each package of binaries. The i386 build makes i386
# packages with the i386 multiarch paths, so both sets install side by side: the library packages are
# Multi-Arch: same, the calculators have a name and a package per architecture.
set(NUMERICS_DEB_CONTACT "the numerics developers <numerics@example.org>")
if(NUMERICS_ARCH STREQUAL "i386")
  set(NUMERICS_DEB_ARCH i386)
else()
  set(NUMERICS_DEB_ARCH amd64)
endif()
set(NUMERICS_DEB_LIBRARIES numerics_stk numerics_reg cruntime_stk cruntime_reg)
set(NUMERICS_DEB_PACKAGES dev libnumerics-dev doc numerics-doc tools numerics-tools${NUMERICS_NUMCALC_SUFFIX})
foreach(library IN LISTS NUMERICS_DEB_LIBRARIES)
  string(REPLACE "_" "-" name "lib${library}${PROJECT_VERSION_MAJOR}")
  set(NUMERICS_DEB_NAME_${library} ${name})
  list(APPEND NUMERICS_DEB_PACKAGES ${library} ${name})
endforeach()

# Every package carries its Debian copyright file and changelog in /usr/share/doc/<package>; they are
# installed only with NUMERICS_DEBIAN_DOCS (cmake/NumericsDebian.cmake: on in a build for /usr, which is
# what the packages are made from). Both are the same bytes on every architecture (Multi-Arch: same wants
# that).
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
  # The i386 calculator's code holds "argument" as two 4-byte immediates, which lintian's spelling check
  # reads as the word "ment".
  if(NUMERICS_ARCH STREQUAL "i386")
    file(WRITE ${deb}/numerics-tools-i386 "# numcalc-i386 moves \"argument\" into place as two 4-byte immediates, \"argu\" and \"ment\".
numerics-tools-i386: spelling-error-in-binary ment meant [usr/bin/numcalc-i386]
")
    install(FILES ${deb}/numerics-tools-i386 DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides COMPONENT tools)
  else()
    # The amd64 conformance checker's code compares a drawn number with 9 and jumps (cmp ecx, 9; ja; mov
    # rdi, rbp: the bytes 77 54 48, "wTH"), which lintian's spelling check reads as a word.
    file(WRITE ${deb}/numerics-tools "# numerics-conformance's code holds the bytes \"wTH\" (ja; mov: 77 54 48).
numerics-tools: spelling-error-in-binary wTH with [usr/bin/numerics-conformance]
")
    install(FILES ${deb}/numerics-tools DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides COMPONENT tools)
  endif()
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
# The binaries are stripped by the -dbgsym step, which keeps their debug information.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${NUMERICS_DEB_LIBRARIES} dev doc tools)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${NUMERICS_DEB_ARCH})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.org/numerics")
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_STRIP_FILES OFF)

set(version ${PROJECT_VERSION}-1)
if(NUMERICS_ARCH STREQUAL "i386")
  set(sse2 "\n.\nThis i386 build needs a processor with SSE2 (its doubles are SSE doubles).")
else()
  set(sse2 "")
endif()
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
file(WRITE ${PROJECT_BINARY_DIR}/debian/triggers "activate-noawait ldconfig\n")
set(about "numerics_stk and numerics_reg are one math runtime library in two naming and
calling conventions: the C math functions, Fortran intrinsics, error
reporting through a replaceable handler, classification, software 80-bit
arithmetic and decimal text conversion.")
foreach(library IN LISTS NUMERICS_DEB_LIBRARIES)
  string(TOUPPER ${library} component)
  string(REGEX REPLACE "_.*" "" kind ${library})
  string(REGEX REPLACE ".*_" "" build ${library})
  set(CPACK_DEBIAN_${component}_PACKAGE_NAME ${NUMERICS_DEB_NAME_${library}})
  set(CPACK_DEBIAN_${component}_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_${component}_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/triggers)
  if(kind STREQUAL "numerics")
    set(CPACK_COMPONENT_${component}_DESCRIPTION "math runtime library for 32-bit x86 compilers (${build} build)
${about}
.
This package holds lib${library}.${sse2}")
  else()
    set(CPACK_COMPONENT_${component}_DESCRIPTION "runtime services of the numerics math library (${build} build)
${about}
.
This package holds lib${library}, the runtime stand-in that
libnumerics_${build} takes its C runtime services from.${sse2}")
  endif()
endforeach()

set(exact "")
foreach(library IN LISTS NUMERICS_DEB_LIBRARIES)
  list(APPEND exact "${NUMERICS_DEB_NAME_${library}} (= ${version})")
endforeach()
list(JOIN exact ", " exact)
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libnumerics-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${exact}")
set(CPACK_DEBIAN_DEV_PACKAGE_SUGGESTS "numerics-doc")
if(NUMERICS_BUILD_STATIC)
  set(static " the static libraries,")
else()
  set(static "")
endif()
set(CPACK_COMPONENT_DEV_DESCRIPTION "math runtime library for 32-bit x86 compilers (development files)
The headers, pkg-config files (numerics_stk, numerics_reg), the CMake
package (find_package(numerics) gives numerics::stk and numerics::reg),
the development links,${static} the section 3 manual pages.${sse2}")

set(CPACK_DEBIAN_DOC_PACKAGE_NAME numerics-doc)
set(CPACK_DEBIAN_DOC_PACKAGE_SECTION doc)
set(CPACK_DEBIAN_DOC_PACKAGE_ARCHITECTURE all)
set(CPACK_COMPONENT_DOC_DESCRIPTION "math runtime library for 32-bit x86 compilers (documentation)
The user guide, the changelog, the reference of every export, the
accuracy report with its plots, the performance and equivalence reports.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME numerics-tools${NUMERICS_NUMCALC_SUFFIX})
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION math)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION "calculator for the numerics math runtime library
numcalc calls any export of the numerics libraries by name and shows the
result with its bit pattern, errno and the library's report.${sse2}")

# Each package of binaries depends on the packages of the libraries its files need (their NEEDED
# entries), as dpkg-shlibdeps finds them when packaging (CPack's SHLIBDEPS): the C and C++ runtimes, MPFR
# for numcalc, at the versions their symbols files give. This build's own libraries are found in the
# build tree; their packages are named here at exactly this version (dpkg-shlibdeps has no information
# on them), as are the libraries numcalc loads at run time (dlopen: no NEEDED entry).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
foreach(library IN LISTS NUMERICS_DEB_LIBRARIES)
  string(TOUPPER ${library} component)
  set(CPACK_DEBIAN_${component}_PACKAGE_SHLIBDEPS ON)
  if(library MATCHES "^numerics_(.*)$")
    set(CPACK_DEBIAN_${component}_PACKAGE_DEPENDS "${NUMERICS_DEB_NAME_cruntime_${CMAKE_MATCH_1}} (= ${version})")
  endif()
endforeach()
set(CPACK_DEBIAN_TOOLS_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS
    "${NUMERICS_DEB_NAME_numerics_stk} (= ${version}), ${NUMERICS_DEB_NAME_numerics_reg} (= ${version})")
# The library packages are Multi-Arch: same (their files outside the multiarch folders are the same bytes
# on every architecture). This CPack writes no Multi-Arch field, so the packages get it once made.
set(CPACK_NUMERICS_MULTIARCH_SAME ${CPACK_DEBIAN_DEV_PACKAGE_NAME})
foreach(library IN LISTS NUMERICS_DEB_LIBRARIES)
  list(APPEND CPACK_NUMERICS_MULTIARCH_SAME ${NUMERICS_DEB_NAME_${library}})
endforeach()
set(CPACK_NUMERICS_LIBRARIES ${NUMERICS_DEB_LIBRARIES})
set(CPACK_NUMERICS_VERSION ${version})
set(CPACK_NUMERICS_DEBIAN_DOCS ${PROJECT_BINARY_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/NumericsPackageFinish.cmake)
include(CPack)
