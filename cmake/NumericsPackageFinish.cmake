# Run by cpack once the packages are made; each package is unpacked, finished as Debian's own tools would
# finish it, and packed again:
#  - "Multi-Arch: same" in the control file of the packages CPACK_NUMERICS_MULTIARCH_SAME names and of
#    their -dbgsym packages (this CPack writes no Multi-Arch field);
#  - the maintainer scripts CPack writes for shared libraries are dropped (they only run ldconfig, which
#    the library packages' ldconfig trigger does; the project has no maintainer scripts of its own);
#  - the binaries lose their .comment and .note sections, the static libraries their debug information
#    too (the -dbgsym packages hold that of the shared libraries and programs);
#  - each library package gets its symbols file (dpkg-gensymbols): every export, at this version;
#  - every package names its source, numerics, so that the packages of one build are known as one set;
#  - a -dbgsym package gets its doc folder as a link to its package's (as the packages of one source may
#    have), and md5sums of its own files (CPack writes the staging paths there);
#  - md5sums are written afresh.
find_program(objcopy objcopy REQUIRED)
find_program(strip strip REQUIRED)
file(GLOB debug_packages ${CPACK_PACKAGE_DIRECTORY}/*.ddeb)
set(all ${CPACK_PACKAGE_FILES} ${debug_packages})
list(REMOVE_DUPLICATES all)
string(REGEX REPLACE "-[^-]*$" "" upstream "${CPACK_NUMERICS_VERSION}")
foreach(deb IN LISTS all)
  set(tree ${deb}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb -R ${deb} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  file(READ ${tree}/DEBIAN/control control)
  string(REGEX MATCH "(^|\n)Package: ([^\n]*)" package "${control}")
  set(package ${CMAKE_MATCH_2})
  string(REGEX REPLACE "-dbgsym$" "" base ${package})
  if(base IN_LIST CPACK_NUMERICS_MULTIARCH_SAME)
    string(REGEX REPLACE "(^|\n)(Architecture: [^\n]*\n)" "\\1\\2Multi-Arch: same\n" control "${control}")
  endif()
  string(REGEX REPLACE "(^|\n)(Package: [^\n]*\n)" "\\1\\2Source: numerics\n" control "${control}")
  file(WRITE ${tree}/DEBIAN/control "${control}")
  file(REMOVE ${tree}/DEBIAN/postinst ${tree}/DEBIAN/postrm)

  if(package STREQUAL base)
    file(GLOB_RECURSE binaries ${tree}/usr/bin/* ${tree}/usr/lib/*.so.*)
    foreach(binary IN LISTS binaries)
      if(NOT IS_SYMLINK ${binary})
        execute_process(COMMAND ${objcopy} --remove-section=.comment --remove-section=.note ${binary}
                        COMMAND_ERROR_IS_FATAL ANY)
      endif()
    endforeach()
    file(GLOB_RECURSE archives ${tree}/usr/lib/*.a)
    foreach(archive IN LISTS archives)
      execute_process(COMMAND ${strip} --strip-debug --remove-section=.comment --remove-section=.note
                              --enable-deterministic-archives ${archive} COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    file(GLOB libraries ${tree}/usr/lib/*/lib*.so.*.*)
    if(libraries)
      list(TRANSFORM libraries PREPEND -e)
      execute_process(COMMAND dpkg-gensymbols -q -p${package} -P${tree} -v${upstream} -O${tree}/DEBIAN/symbols
                              ${libraries} COMMAND_ERROR_IS_FATAL ANY)
      file(READ ${tree}/DEBIAN/symbols symbols)
      string(FIND "${symbols}" "\n" end)
      math(EXPR end "${end} + 1")
      string(SUBSTRING "${symbols}" 0 ${end} head)
      string(SUBSTRING "${symbols}" ${end} -1 tail)
      file(WRITE ${tree}/DEBIAN/symbols "${head}* Build-Depends-Package: libnumerics-dev\n${tail}")
    endif()
  else()
    file(MAKE_DIRECTORY ${tree}/usr/share/doc)
    file(CREATE_LINK ${base} ${tree}/usr/share/doc/${package} SYMBOLIC)
  endif()

  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${tree} ${tree}/usr/*)
  set(sums "")
  list(SORT files)
  foreach(f IN LISTS files)
    if(NOT IS_SYMLINK ${tree}/${f})
      file(MD5 ${tree}/${f} sum)
      string(APPEND sums "${sum}  ${f}\n")
    endif()
  endforeach()
  file(WRITE ${tree}/DEBIAN/md5sums "${sums}")
  execute_process(COMMAND dpkg-deb --root-owner-group -Zxz -b ${tree} ${deb} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()
