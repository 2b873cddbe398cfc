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
