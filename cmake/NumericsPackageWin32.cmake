# The Win32 distribution: one ZIP file, numerics-<version>-win32.zip, with a top folder of that name:
#   bin/      numerics_stk.dll, numerics_reg.dll, cruntime_stk.dll, cruntime_reg.dll, numcalc.exe
#             (librarian.exe where it is built)
#   lib/      the import libraries (libnumerics_stk.dll.a ...), the module-definition files
#             numerics_stk.def and numerics_reg.def, the pkg-config files and the CMake package
#   include/  the client headers
#   share/    the section 3 pages, README, CHANGELOG, LICENSE and docs/, the pages as HTML (html/index.html)
#   README.md and LICENSE at the top as well
# The debug information of those binaries is a second ZIP, numerics-<version>-win32-debug.zip, with the
# same top folder: bin/<file>.debug for each DLL and program. Unpacked over the first it puts each file
# beside its binary, where gdb finds it through the binary's .gnu_debuglink.
# Every other install component goes into the first file.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME numerics)
set(CPACK_PACKAGE_VENDOR "the numerics developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME numerics-${PROJECT_VERSION}-win32)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
# The documents a Windows user opens first, at the top of the ZIP: README.md and LICENSE (their copies
# stay in share/doc/numerics); and the manual pages as HTML, share/doc/numerics/html/index.html
# (cmake/NumericsHtmlManual.cmake, rendered by mandoc).
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . COMPONENT doc)
find_program(NUMERICS_MANDOC mandoc REQUIRED)
file(GLOB numerics_man3_pages ${NUMERICS_GENERATED}/man/man3/*.3)
set(numerics_html_pages ${numerics_man3_pages})
if(TARGET numerics_numcalc)
  list(APPEND numerics_html_pages ${PROJECT_SOURCE_DIR}/docs/man/numcalc.1)
endif()
if(TARGET numerics_conformance)
  list(APPEND numerics_html_pages ${PROJECT_SOURCE_DIR}/docs/man/numerics-conformance.1)
endif()
set(numerics_html ${PROJECT_BINARY_DIR}/html)
add_custom_command(OUTPUT ${numerics_html}/index.html
  COMMAND ${CMAKE_COMMAND} -DMANDOC=${NUMERICS_MANDOC} -DOUT=${numerics_html} "-DPAGES=${numerics_html_pages}"
          "-DTITLE=numerics ${PROJECT_VERSION} manual" -P ${PROJECT_SOURCE_DIR}/cmake/NumericsHtmlManual.cmake
  DEPENDS ${numerics_html_pages} ${PROJECT_SOURCE_DIR}/cmake/NumericsHtmlManual.cmake
  COMMENT "The manual pages as HTML (html/index.html)" VERBATIM)
add_custom_target(numerics_html_manual ALL DEPENDS ${numerics_html}/index.html)
install(DIRECTORY ${numerics_html}/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/html COMPONENT doc)

# The debug files, and the installed (stripped) binaries' links to them: objcopy --add-gnu-debuglink
# after the binary's own install rule, which strips it in a package (the rules run in their order).
set(pairs ${NUMERICS_DEBUG_BINARIES})
while(pairs)
  list(POP_FRONT pairs target file)
  # The component of the binary's install rule: the DLL's own (numerics_stk, cruntime_stk ...), or tools.
  get_filename_component(component ${file} NAME_WE)
  if(file MATCHES "\\.exe$")
    set(component tools)
  endif()
  set(debug ${PROJECT_BINARY_DIR}/debug/${file}.debug)
  install(FILES ${debug} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT debug)
  install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.gnu_debuglink
    \"--add-gnu-debuglink=${debug}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${file}\"
    COMMAND_ERROR_IS_FATAL ANY)" COMPONENT ${component})
endwhile()
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_COMPONENTS_ALL numerics_stk numerics_reg cruntime_stk cruntime_reg dev doc tools debug)
set(CPACK_ARCHIVE_PACKAGE_FILE_NAME numerics-${PROJECT_VERSION}-win32)
set(CPACK_ARCHIVE_DEBUG_FILE_NAME numerics-${PROJECT_VERSION}-win32-debug)
set(CPACK_STRIP_FILES ON)
include(CPack)
foreach(component numerics_stk numerics_reg cruntime_stk cruntime_reg dev doc tools)
  cpack_add_component(${component} GROUP package)
endforeach()
cpack_add_component(debug GROUP debug)
