# Import libraries for MSVC-ABI links (link.exe, lld-link), lib/<name>.lib beside mingw's lib<name>.dll.a:
#   numerics_stk.lib, numerics_reg.lib   from <build>/numerics_<build>.lib.def: every export by its name,
#                                        and the C names of the '@' names and of the renamed exports
#                                        (IF_DSIN, numerics_strtod), cmake/NumericsMsvcImportLibrary.cmake
#   cruntime_stk.lib, cruntime_reg.lib   from runtime/cruntime.def
# made by llvm-dlltool, llvm-lib and clang's assembler. Their members are short import records, which a
# link with /safeseh (the x86 default) accepts, and objects marked SAFESEH-compatible. (The import
# libraries binutils' dlltool writes hold objects without that mark, which /safeseh refuses.)
find_program(NUMERICS_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-16 llvm-dlltool-15 llvm-dlltool-14)
find_program(NUMERICS_LLVM_LIB NAMES llvm-lib llvm-lib-16 llvm-lib-15 llvm-lib-14)
find_program(NUMERICS_CLANG NAMES clang clang-16 clang-15 clang-14)
if(NOT NUMERICS_LLVM_DLLTOOL OR NOT NUMERICS_LLVM_LIB OR NOT NUMERICS_CLANG)
  if(PROJECT_IS_TOP_LEVEL)
    message(FATAL_ERROR "llvm-dlltool and llvm-lib (Debian package llvm) and clang make the MSVC import "
      "libraries: scripts/install-deps")
  endif()
  message(STATUS "numerics: no llvm-dlltool, llvm-lib or clang, so no MSVC import libraries (numerics_stk.lib ...)")
  return()
endif()

set(NUMERICS_MSVC_IMPORT_LIBRARIES "")
foreach(build stk reg)
  foreach(library numerics cruntime)
    set(lib ${CMAKE_ARCHIVE_OUTPUT_DIRECTORY}/${library}_${build}.lib)
    if(library STREQUAL "numerics")
      set(def ${NUMERICS_GENERATED}/${build}/numerics_${build}.lib.def)
    else()
      set(def ${PROJECT_SOURCE_DIR}/runtime/cruntime.def)
    endif()
    add_custom_command(OUTPUT ${lib}
      COMMAND ${CMAKE_COMMAND} -DDLLTOOL=${NUMERICS_LLVM_DLLTOOL} -DLIBTOOL=${NUMERICS_LLVM_LIB}
              -DCLANG=${NUMERICS_CLANG} -DDEF=${def} -DDLL=${library}_${build}.dll -DOUT=${lib}
              -DWORK=${PROJECT_BINARY_DIR}/generated/msvc/${library}_${build}
              -P ${PROJECT_SOURCE_DIR}/cmake/NumericsMsvcImportLibrary.cmake
      DEPENDS ${def} ${PROJECT_SOURCE_DIR}/cmake/NumericsMsvcImportLibrary.cmake
      COMMENT "Making the MSVC import library ${library}_${build}.lib" VERBATIM)
    list(APPEND NUMERICS_MSVC_IMPORT_LIBRARIES ${lib})
  endforeach()
endforeach()
add_custom_target(numerics_msvc_import_libraries ALL DEPENDS ${NUMERICS_MSVC_IMPORT_LIBRARIES})
if(NUMERICS_INSTALL)
  install(FILES ${NUMERICS_MSVC_IMPORT_LIBRARIES} DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
endif()
