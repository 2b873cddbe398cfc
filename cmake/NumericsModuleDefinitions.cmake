# Module-definition files for the Win32 DLLs, from the one export list:
#   <out>/<build>/numerics_<build>.def   LIBRARY numerics_<build>.dll, EXPORTS "<export>" = <implementation>
#
# The EXPORTS section is the DLL's whole export table (no symbol is exported automatically once a
# module-definition file lists exports): the 185 names of the build as they are spelled, IF@DSIN and
# ___d_infinity included, undecorated. A name is quoted because '@' would otherwise start an ordinal;
# an implementation is the C name of its function or object (the linker adds the target's leading
# underscore). Data rows are marked DATA, so the import library gives clients __imp_<name> only.
# The same file is what an MSVC user turns into an import library (lib /def:numerics_stk.def /machine:x86).
#
#   <out>/<build>/numerics_<build>.lib.def   the same exports, for the shipped MSVC import library
#                                             numerics_<build>.lib (cmake/NumericsMsvcImportLibraries.cmake):
#     "<export>" [DATA]           every export, imported by its name as spelled
#     IF_<node> == "IF@<node>"    a C name for each '@' name: a client's IF_DSIN (or __imp__IF_DSIN)
#                                 reaches IF@DSIN
#     numerics_<name> == "<export>"  the header's own name of an export whose name the C runtime's
#                                 headers declare otherwise (numerics_strtod reaches strtod), the names
#                                 that the mingw header binds by asm labels
include(${CMAKE_CURRENT_LIST_DIR}/NumericsExports.cmake)

function(numerics_write_module_definitions tsv out)
  numerics_read_export_list("${tsv}" rows)
  get_filename_component(list_dir "${tsv}" DIRECTORY)
  numerics_read_c_library_names("${list_dir}/c_library_names_win32.tsv" clib)
  foreach(build stk reg)
    set(text "; Generated from mathlib/exports/exports.tsv; do not edit.\nLIBRARY \"numerics_${build}.dll\"\nEXPORTS\n")
    foreach(line IN LISTS rows)
      numerics_split_export_row("${line}")
      set(sym "${${build}_name}")
      if(sig MATCHES "\\(")
        string(APPEND text "  \"${sym}\" = ${fn}\n")
      else()
        string(APPEND text "  \"${sym}\" = ${fn} DATA\n")
      endif()
    endforeach()
    numerics_write_if_changed("${out}/${build}/numerics_${build}.def" "${text}")

    set(text "; Generated from mathlib/exports/exports.tsv; do not edit. The MSVC import library's exports.\nLIBRARY \"numerics_${build}.dll\"\nEXPORTS\n")
    set(names "")
    foreach(line IN LISTS rows)
      numerics_split_export_row("${line}")
      list(APPEND names "${${build}_name}")
    endforeach()
    foreach(line IN LISTS rows)
      numerics_split_export_row("${line}")
      set(sym "${${build}_name}")
      set(data "")
      if(NOT sig MATCHES "\\(")
        set(data " DATA")
      endif()
      string(APPEND text "  \"${sym}\"${data}\n")
      string(REPLACE "char16_t" "wchar_t" wsig "${sig}")
      numerics_renamed_client_name("${name}" "${wsig}" cname)
      if(sym MATCHES "@")
        string(REPLACE "@" "_" cname "${sym}")
      endif()
      if(cname)
        if(cname IN_LIST names)
          message(FATAL_ERROR "the C name ${cname} of ${sym} is an export's name too")
        endif()
        string(APPEND text "  ${cname} == \"${sym}\"${data}\n")
      endif()
    endforeach()
    numerics_write_if_changed("${out}/${build}/numerics_${build}.lib.def" "${text}")
  endforeach()
endfunction()
