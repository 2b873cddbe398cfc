# What a client of numerics_stk and numerics_reg gets with them, in the build tree (a parent project that
# embeds this one) as from an install: the client headers, NUMERICS_REG for the reg build, the
# -fno-builtin-<name> flags for the stk build. numerics::stk and numerics::reg name them in both.

# Without -fno-builtin, the compilers fold or inline these standard names, so a client's call never
# reaches numerics_stk (sin(0.5) becomes a constant, fabs and floor become instructions). The reg build's
# names carry an underscore and are not affected. The pkg-config file and the numerics::stk target carry
# -fno-builtin-<name> for exactly these; README.md lists them.
set(NUMERICS_BUILTIN_NAMES
  finite sqrt hypot cabs fabs floor ceil fmod modf frexp ldexp exp log log10 log2 sin cos tan asin acos
  atan atan2 pow cosh sinh tanh acosh asinh atanh j0 j1 jn y0 y1 yn)
list(TRANSFORM NUMERICS_BUILTIN_NAMES PREPEND -fno-builtin- OUTPUT_VARIABLE NUMERICS_NO_BUILTIN_FLAGS)

# The build tree's client include folder holds the installed headers alone (mathlib/CMakeLists.txt), so
# that a client compiles against this tree, never against another copy in /usr/include.
set(NUMERICS_CLIENT_TARGETS stk reg)
if(NUMERICS_BUILD_STATIC)
  list(APPEND NUMERICS_CLIENT_TARGETS stk_static reg_static)
endif()
foreach(build IN LISTS NUMERICS_CLIENT_TARGETS)
  target_include_directories(numerics_${build} INTERFACE $<BUILD_INTERFACE:${NUMERICS_GENERATED}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  if(build MATCHES "^reg")
    target_compile_definitions(numerics_${build} INTERFACE NUMERICS_REG)
  else()
    target_compile_options(numerics_${build} INTERFACE "$<$<COMPILE_LANGUAGE:C,CXX>:${NUMERICS_NO_BUILTIN_FLAGS}>")
  endif()
  if(NOT TARGET numerics::${build})
    add_library(numerics::${build} ALIAS numerics_${build})
  endif()
endforeach()
# The runtimes under the names the installed package gives them.
foreach(build stk reg)
  foreach(suffix "" _static)
    if(TARGET numerics_cruntime_${build}${suffix} AND NOT TARGET numerics::cruntime_${build}${suffix})
      add_library(numerics::cruntime_${build}${suffix} ALIAS numerics_cruntime_${build}${suffix})
    endif()
  endforeach()
endforeach()

# Embedded in a parent, numerics answers the parent's own find_package(numerics) with these targets
# (CMake's package redirection folder, searched before any other): an installed copy is not loaded
# beside them. A FetchContent declaration with OVERRIDE_FIND_PACKAGE writes the config file itself and
# reads the -extra file from it.
if(NOT PROJECT_IS_TOP_LEVEL)
  set(redirects ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR})
  file(WRITE ${redirects}/numerics-extra.cmake
"# Written by numerics (${PROJECT_SOURCE_DIR}), embedded in this project: its build tree's targets.
foreach(component IN LISTS numerics_FIND_COMPONENTS)
  if(TARGET numerics::\${component})
    set(numerics_\${component}_FOUND TRUE)
  else()
    set(numerics_\${component}_FOUND FALSE)
    if(numerics_FIND_REQUIRED_\${component})
      set(numerics_FOUND FALSE)
      set(numerics_NOT_FOUND_MESSAGE \"the embedded numerics has no component \${component}\")
    endif()
  endif()
endforeach()
")
  if(NOT EXISTS ${redirects}/numerics-config.cmake)
    file(WRITE ${redirects}/numerics-config.cmake
      "include(\${CMAKE_CURRENT_LIST_DIR}/numerics-extra.cmake)\n")
  endif()
  if(NOT EXISTS ${redirects}/numerics-config-version.cmake)
    include(CMakePackageConfigHelpers)
    write_basic_package_version_file(${redirects}/numerics-config-version.cmake
      VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  endif()
endif()
