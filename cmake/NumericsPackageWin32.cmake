# The Win32 distribution: one ZIP file, numerics-<version>-win32.zip, with a top folder of that name:
#   bin/      numerics_stk.dll, numerics_reg.dll, cruntime_stk.dll, cruntime_reg.dll, numcalc.exe
#             (librarian.exe where it is built)
#   lib/      the import libraries (libnumerics_stk.dll.a ...), the module-definition files
#             numerics_stk.def and numerics_reg.def, the pkg-config files and the CMake package
#   include/  the client headers
#   share/    the section 3 pages, README, CHANGELOG, LICENSE and docs/
# Every install component goes into the one file.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME numerics)
set(CPACK_PACKAGE_VENDOR "the numerics developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME numerics-${PROJECT_VERSION}-win32)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_COMPONENTS_ALL numerics_stk numerics_reg cruntime_stk cruntime_reg dev doc tools)
set(CPACK_STRIP_FILES ON)
include(CPack)
