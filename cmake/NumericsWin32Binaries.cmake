# What every shipped Win32 binary carries beside its code, set once the targets exist:
#   - a version resource (VERSIONINFO): file and product version from project(), the company and the
#     copyright from LICENSE's copyright line, a description, the original file name; generated at
#     configure time and compiled by the toolchain's resource compiler (windres);
#   - for the console programs, the TERMINAL_SERVER_AWARE flag Windows linkers set on programs
#     (--tsaware): a program so marked gets no per-session compatibility redirection;
#   - debug information apart: debug/<file>.debug (objcopy --only-keep-debug) holds the binary's debug
#     information; the package's stripped copy of the binary gets a .gnu_debuglink naming it, and the
#     .debug files are the package's second ZIP (cmake/NumericsPackageWin32.cmake).
# tests/win32 reads them back from the binaries.

# "Copyright (c) <year> <holder>" from LICENSE: the holder is the company name.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE numerics_copyright REGEX "^Copyright " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright \\([cC]\\) [0-9, -]+ " "" NUMERICS_COMPANY "${numerics_copyright}")
set(NUMERICS_COPYRIGHT "${numerics_copyright}. MIT License.")

# numerics_version_resource(<target> <file name> <description>): the resource, and the debug file
# (numerics_separate_debug) of the same shipped binary.
function(numerics_version_resource target file description)
  set(NUMERICS_RC_FILE "${file}")
  get_filename_component(NUMERICS_RC_INTERNAL "${file}" NAME_WE)
  set(NUMERICS_RC_DESCRIPTION "${description}")
  set(NUMERICS_RC_COMPANY "${NUMERICS_COMPANY}")
  set(NUMERICS_RC_COPYRIGHT "${NUMERICS_COPYRIGHT}")
  if(file MATCHES "\\.dll$")
    set(NUMERICS_RC_TYPE VFT_DLL)
  else()
    set(NUMERICS_RC_TYPE VFT_APP)
  endif()
  set(rc ${PROJECT_BINARY_DIR}/generated/rc/${NUMERICS_RC_INTERNAL}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/numerics_version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  numerics_separate_debug(${target} ${file})
endfunction()

# numerics_separate_debug(<target> <file name>): debug/<file>.debug made from the linked binary, and
# NUMERICS_DEBUG_BINARIES the list of <target> <file> pairs that cmake/NumericsPackageWin32.cmake
# installs (the .debug file, and the installed binary's link to it, made after the install stripped it).
# Without the toolchain's objcopy (CMAKE_OBJCOPY) there are no debug files.
set(NUMERICS_DEBUG_BINARIES "" CACHE INTERNAL "")
function(numerics_separate_debug target file)
  if(NOT CMAKE_OBJCOPY)
    return()
  endif()
  set(debug ${PROJECT_BINARY_DIR}/debug/${file}.debug)
  add_custom_command(OUTPUT ${debug}
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${debug}
    DEPENDS ${target} COMMENT "Debug information of ${file} in ${file}.debug" VERBATIM)
  add_custom_target(${target}_debug ALL DEPENDS ${debug})
  set(NUMERICS_DEBUG_BINARIES ${NUMERICS_DEBUG_BINARIES} ${target} ${file} CACHE INTERNAL "")
endfunction()

foreach(build stk reg)
  if(build STREQUAL "stk")
    set(convention "arguments on the stack")
  else()
    set(convention "first arguments in registers")
  endif()
  numerics_version_resource(numerics_${build} numerics_${build}.dll
    "numerics math library (${convention})")
  numerics_version_resource(numerics_cruntime_${build} cruntime_${build}.dll
    "numerics runtime services for numerics_${build}.dll")
endforeach()
if(TARGET numerics_numcalc)
  numerics_version_resource(numerics_numcalc numcalc.exe "numerics calculator")
  target_link_options(numerics_numcalc PRIVATE -Wl,--tsaware)
endif()
if(TARGET numerics_librarian)
  numerics_version_resource(numerics_librarian librarian.exe "numerics dispatcher")
  target_link_options(numerics_librarian PRIVATE -Wl,--tsaware)
endif()
if(TARGET numerics_conformance)
  numerics_version_resource(numerics_conformance numerics-conformance.exe "numerics conformance checker")
  target_link_options(numerics_conformance PRIVATE -Wl,--tsaware)
endif()
