# Run by cpack once the packages are made: adds "Multi-Arch: same" to the control file of the packages
# CPACK_NUMERICS_MULTIARCH_SAME names, and
# drops the maintainer scripts CPack writes for shared libraries (they only run ldconfig, which the
# runtime package's ldconfig trigger does; the project has no maintainer scripts of its own).
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  set(tree ${deb}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb -R ${deb} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  file(READ ${tree}/DEBIAN/control control)
  string(REGEX MATCH "(^|\n)Package: ([^\n]*)" package "${control}")
  if(CMAKE_MATCH_2 IN_LIST CPACK_NUMERICS_MULTIARCH_SAME)
    string(REGEX REPLACE "(^|\n)(Architecture: [^\n]*\n)" "\\1\\2Multi-Arch: same\n" control "${control}")
  endif()
  file(WRITE ${tree}/DEBIAN/control "${control}")
  file(REMOVE ${tree}/DEBIAN/postinst ${tree}/DEBIAN/postrm)
  execute_process(COMMAND dpkg-deb --root-owner-group -Zxz -b ${tree} ${deb} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()
