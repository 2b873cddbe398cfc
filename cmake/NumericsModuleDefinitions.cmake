# Module-definition files for the Win32 DLLs, from the one export list:
#   <out>/<build>/numerics_<build>.def   LIBRARY numerics_<build>.dll, EXPORTS "<export>" = <implementation>
#
# The EXPORTS section is the DLL's whole export table (no symbol is exported automatically once a
# module-definition file lists exports): the 185 names of the build as they are spelled, IF@DSIN and
# ___d_infinity included, undecorated. A name is quoted because '@' would otherwise start an ordinal;
# an implementation is the C name of its function or object (the linker adds the target's leading
# underscore). Data rows are marked DATA, so the import library gives clients __imp_<name> only.
# The same file is what an MSVC user turns into an import library (lib /def:numerics_stk.def /machine:x86).
include(${CMAKE_CURRENT_LIST_DIR}/NumericsExports.cmake)

function(numerics_write_module_definitions tsv out)
  numerics_read_export_list("${tsv}" rows)
  foreach(build stk reg)
    set(text "; Generated from mathlib/exports/exports.tsv; do not edit.\nLIBRARY \"numerics_${build}.dll\"\nEXPORTS\n")
    foreach(line IN LISTS rows)
      if(line MATCHES "^#")
        continue()
      endif()
      numerics_split_export_row("${line}")
      set(sym "${${build}_name}")
      if(sig MATCHES "\\(")
        string(APPEND text "  \"${sym}\" = ${fn}\n")
      else()
        string(APPEND text "  \"${sym}\" = ${fn} DATA\n")
      endif()
    endforeach()
    numerics_write_if_changed("${out}/${build}/numerics_${build}.def" "${text}")
  endforeach()
endfunction()
