# What a build for the Debian packages differs in, chosen before the targets exist. Both default to ON in
# a build for /usr, which is what the packages are made from (cmake/NumericsPackage.cmake):
#  - NUMERICS_DEBIAN_DOCS: the Debian copyright and changelog files in every package's doc folder, the man
#    pages compressed, the licence in the copyright file alone;
#  - NUMERICS_DEBIAN_BUILDFLAGS: Debian's compiler and linker flags, all hardening features on
#    (dpkg-buildflags with DEB_BUILD_MAINT_OPTIONS=hardening=+all: stack protector, _FORTIFY_SOURCE,
#    RELRO, BIND_NOW), besides the flags the build type and the target give.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(debian_default ON)
else()
  set(debian_default OFF)
endif()
option(NUMERICS_DEBIAN_DOCS "Install the Debian copyright and changelog files and compress the man pages"
       ${debian_default})
option(NUMERICS_DEBIAN_BUILDFLAGS "Compile and link with Debian's flags (dpkg-buildflags, hardening=+all)"
       ${debian_default})
if(NUMERICS_DEBIAN_BUILDFLAGS)
  find_program(NUMERICS_DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT NUMERICS_DPKG_BUILDFLAGS)
    message(FATAL_ERROR "NUMERICS_DEBIAN_BUILDFLAGS needs dpkg-buildflags (package dpkg-dev)")
  endif()
  # Run in the source folder, so that -ffile-prefix-map maps it to ".".
  foreach(var CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${NUMERICS_DPKG_BUILDFLAGS} --get ${var}
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(NUMERICS_DEB_${var} UNIX_COMMAND "${flags}")
  endforeach()
  add_compile_options(${NUMERICS_DEB_CPPFLAGS} "$<$<COMPILE_LANGUAGE:C>:${NUMERICS_DEB_CFLAGS}>"
                      "$<$<COMPILE_LANGUAGE:CXX>:${NUMERICS_DEB_CXXFLAGS}>")
  add_link_options(${NUMERICS_DEB_LDFLAGS})
endif()
