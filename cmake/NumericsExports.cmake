# Generates, from the one export list, everything that names export symbols:
#   <out>/<build>/numerics.map          linker version script (plain names in NUMERICS_1, one node per '@' name)
#   <out>/<build>/aliases.ld            "export" = implementation; for every function row
#   <out>/<build>/numerics_impl.h       the implementations' declarations (data rows carry their export name)
#   <out>/<build>/globals.txt           every symbol name aliases.ld and the data rows define (static archive)
#   <out>/include/numerics_exports.h    the client declarations of both builds
#   <out>/export_table.inc              X-macro list for the calculator and the tests
#   <out>/export_symbols.inc            X-macro list of every export's symbol in each build, in the table's
#                                       order, so that no reader needs a copy of the naming rule
#   <out>/header_bound.inc              the names of the exports bound to NUMERICS_HEADER_1, for the tests
#
# c_library_names.tsv next to the list names the exports whose names the C library declares too, with
# its type. Each of them is also exported, in both builds, as <symbol>@NUMERICS_HEADER_1, a version node
# of its own that no other library defines, and the client header binds its declaration to that
# (NUMERICS_BIND), so that a client reaches this library whatever the order of -lm and the library on
# its link line. (A reference to the default version, sqrt@NUMERICS_1, is not enough: GNU ld resolves it
# to an earlier library's sqrt when one defines that name, and writes an empty relocation.) The header
# declares those exports with NUMERICS_NOTHROW (the C library's exception specifier in C++), and
# one whose type differs as numerics_<name> in both builds (and under the build's own name where that is
# free, cabs_ in numerics_reg). The names with two leading underscores are declared only under
# NUMERICS_SUPPORT.
#
# List columns (tab separated): name, implementing function, family, signature, and a description (what
# it does; its error reports) for the reference page.
# Families: clevel (C-level: trailing '_' in the reg build, regparm(3) there on i386), special (exported data:
# leading '_' in the reg build), intrinsic, x87kernel, ext80, same (same name and convention in both builds).
# The signature is a C function type, "double(double)", or for data the object type, "double".

# The families, each with the words the reference page (KIND) and the manual pages (MAN) use for it. In
# the MAN words, @reg@ stands for the export's name in numerics_reg, @version@ for an intrinsic's version
# name, and *text* is set in bold.
set(NUMERICS_FAMILIES clevel special intrinsic x87kernel ext80 same)
set(NUMERICS_FAMILY_KIND_clevel "C-level (reg: regparm(3) on i386)")
set(NUMERICS_FAMILY_MAN_clevel
  "C-level function: in numerics_reg *@reg@*, with its first integer and pointer arguments in registers on i386 (regparm(3))")
set(NUMERICS_FAMILY_KIND_special "data")
set(NUMERICS_FAMILY_MAN_special "exported data: in numerics_reg *@reg@*")
set(NUMERICS_FAMILY_KIND_intrinsic "Fortran intrinsic")
set(NUMERICS_FAMILY_MAN_intrinsic
  "Fortran intrinsic, the same name in both builds: symbol *IF*, version *@version@*, declared as *IF_@version@*")
set(NUMERICS_FAMILY_KIND_x87kernel "x87 kernel")
set(NUMERICS_FAMILY_MAN_x87kernel "x87 kernel: the same name and convention in both builds")
set(NUMERICS_FAMILY_KIND_ext80 "80-bit support")
set(NUMERICS_FAMILY_MAN_ext80 "80-bit support routine: the same name and convention in both builds")
set(NUMERICS_FAMILY_KIND_same "support")
set(NUMERICS_FAMILY_MAN_same "support routine: the same name and convention in both builds")

function(numerics_export_name base family build out)
  if(build STREQUAL "reg" AND family STREQUAL "clevel")
    set(${out} "${base}_" PARENT_SCOPE)
  elseif(build STREQUAL "reg" AND family STREQUAL "special")
    set(${out} "_${base}" PARENT_SCOPE)
  else()
    set(${out} "${base}" PARENT_SCOPE)
  endif()
endfunction()

# Writes a file only when its content changes, so regenerating does not rebuild everything.
function(numerics_write_if_changed path content)
  if(EXISTS "${path}")
    file(READ "${path}" old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE "${path}" "${content}")
endfunction()

# The one splitter of a row of the list: sets name, fn (the implementing function), family, sig and what
# (the description), with the export's name in each build as stk_name and reg_name; name is "" when the
# row does not have the list's columns. A macro: it sets the caller's variables.
macro(numerics_split_export_row row)
  set(name "")
  set(fn "")
  set(family "")
  set(sig "")
  set(what "")
  if("${row}" MATCHES "^([^\t]+)\t([^\t]+)\t([^\t]+)\t([^\t]+)(\t([^\t]*))?$")
    set(name "${CMAKE_MATCH_1}")
    set(fn "${CMAKE_MATCH_2}")
    set(family "${CMAKE_MATCH_3}")
    set(sig "${CMAKE_MATCH_4}")
    set(what "${CMAKE_MATCH_6}")
  endif()
  numerics_export_name("${name}" "${family}" stk stk_name)
  numerics_export_name("${name}" "${family}" reg reg_name)
endmacro()

# Reads and checks the list: sets <rows_var> to its rows, each the row's line, and the optional
# [sections_var] to the same rows with the section comments ("# --- <title>") among them as "#<title>"
# entries, for the readers that group the rows by section.
function(numerics_read_export_list tsv rows_var)
  set(sections_var "${ARGV2}")
  file(READ "${tsv}" text)
  if(text MATCHES ";")
    message(FATAL_ERROR "${tsv}: the list may not contain ';'")
  endif()
  file(STRINGS "${tsv}" lines ENCODING UTF-8)
  set(rows "")
  set(sections "")
  set(seen_names "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^# --- (.*)$")
      list(APPEND sections "#${CMAKE_MATCH_1}")
      continue()
    endif()
    if(line MATCHES "^#" OR line STREQUAL "" OR line MATCHES "^name\t")
      continue()
    endif()
    numerics_split_export_row("${line}")
    if(name STREQUAL "")
      message(FATAL_ERROR "${tsv}: expected name, implementation, family, signature [, description]: ${line}")
    endif()
    if(NOT family IN_LIST NUMERICS_FAMILIES)
      message(FATAL_ERROR "${tsv}: unknown family '${family}' for ${name}")
    endif()
    if(name IN_LIST seen_names)
      message(FATAL_ERROR "${tsv}: ${name} listed twice")
    endif()
    list(APPEND seen_names "${name}")
    if(name MATCHES "@" AND NOT name MATCHES "^IF@[A-Za-z0-9]+$")
      message(FATAL_ERROR "${tsv}: '@' names must be IF@<identifier>: ${name}")
    endif()
    list(APPEND rows "${line}")
    list(APPEND sections "${line}")
  endforeach()
  set(${rows_var} "${rows}" PARENT_SCOPE)
  if(NOT sections_var STREQUAL "")
    set(${sections_var} "${sections}" PARENT_SCOPE)
  endif()
endfunction()


# Splits a function signature, "double(double, int)", into its return type and parameter list ("void"
# for none) in the caller's ret and params; sets ret to "" for a data row's object type.
macro(numerics_split_signature sig)
  set(ret "")
  set(params "")
  if("${sig}" MATCHES "^([^(]+)\\((.*)\\)$")
    string(STRIP "${CMAKE_MATCH_1}" ret)
    set(params "${CMAKE_MATCH_2}")
    if(params STREQUAL "")
      set(params "void")
    endif()
  endif()
endmacro()

# Reads c_library_names.tsv: sets <prefix>_names to the names and <prefix>_type_<name> to each one's type.
function(numerics_read_c_library_names tsv prefix)
  file(STRINGS "${tsv}" lines ENCODING UTF-8)
  set(names "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^#" OR line STREQUAL "" OR line MATCHES "^name\t")
      continue()
    endif()
    if(NOT line MATCHES "^([^\t]+)\t([^\t]+)(\t(dllimport|nothrow|dllimport,nothrow))?$")
      message(FATAL_ERROR "${tsv}: expected name, C library type [, dllimport and nothrow]: ${line}")
    endif()
    list(APPEND names "${CMAKE_MATCH_1}")
    set(${prefix}_type_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}" PARENT_SCOPE)
    set(name "${CMAKE_MATCH_1}")
    string(REPLACE "," ";" attributes "${CMAKE_MATCH_4}")
    foreach(attribute dllimport nothrow)
      if(attribute IN_LIST attributes)
        set(${prefix}_${attribute}_${name} TRUE PARENT_SCOPE)
      else()
        set(${prefix}_${attribute}_${name} FALSE PARENT_SCOPE)
      endif()
    endforeach()
  endforeach()
  set(${prefix}_names "${names}" PARENT_SCOPE)
endfunction()

# The header's own name of export <name>, numerics_<name>, where the C library's declaration of <name>
# may disagree with the library's: its type differs (cabs takes a ComplexDouble, the C library's a double
# _Complex), or it takes a time_t, which a client may choose wider than the library's (i386 with
# -D_TIME_BITS=64). Sets <out> to "" for every other export. Reads clib_names and clib_type_<name> (from
# numerics_read_c_library_names) in the caller's scope.
function(numerics_renamed_client_name name sig out)
  set(renamed "")
  if(name IN_LIST clib_names AND (NOT sig STREQUAL clib_type_${name} OR sig MATCHES "time_t"))
    set(renamed "numerics_${name}")
  endif()
  set(${out} "${renamed}" PARENT_SCOPE)
endfunction()

# One client declaration of export <name> (symbol <sym>, signature <sig>) into <out>. A name the C
# library declares too (clib_names and clib_type_<name> from numerics_read_c_library_names, in the
# caller's scope) gets the C library's exception specifier and is bound to <sym>@NUMERICS_HEADER_1;
# where the C library's declaration may disagree it is declared as numerics_<name>
# (numerics_renamed_client_name), and under <sym> as well where that cannot clash: <sym> is not the C
# library's name, or only a time_t differs. Under the C library's name a time_t is the client's, and that
# declaration is left out where the client's time_t is not the library's (NUMERICS_CLIENT_TIME64); every
# other name takes the library's, NumericsTime. Each declared name stands in parentheses, so that a
# function-like macro of that name (<tgmath.h>'s sqrt) cannot expand it.
#
# The win32 configuration's header (c_library_names_win32.tsv) has wchar_t for the 16-bit text units,
# imports the data (NUMERICS_IMPORT) and names a symbol only by an asm label (NUMERICS_SYMBOL): PE has
# no symbol versions, and the C runtime's headers declare without an exception specifier.
function(numerics_client_declaration name sym family sig out)
  if(NUMERICS_ARCH STREQUAL "win32")
    string(REPLACE "char16_t" "wchar_t" sig "${sig}")
  endif()
  numerics_split_signature("${sig}")
  if(ret STREQUAL "" AND NUMERICS_ARCH STREQUAL "win32")
    set(${out} "extern NUMERICS_IMPORT const ${sig} ${sym};\n" PARENT_SCOPE)
    return()
  elseif(ret STREQUAL "")
    set(${out} "extern const ${sig} ${sym};\n" PARENT_SCOPE)
    return()
  endif()
  # The convention: regparm(3) for the reg build's C-level functions, __cdecl for an MSVC client
  # (numerics_types.h), the default otherwise.
  set(prefix "NUMERICS_CDECL ")
  if(family STREQUAL "clevel")
    set(prefix "NUMERICS_CLEVEL ")
  endif()
  string(REPLACE "time_t" "NumericsTime" own_params "${params}")
  if(NOT name IN_LIST clib_names)
    set(${out} "${prefix}${ret} (${sym})(${own_params});\n" PARENT_SCOPE)
    return()
  endif()
  set(cnames "${sym}")
  numerics_renamed_client_name("${name}" "${sig}" renamed)
  if(renamed)
    set(cnames "${renamed}")
    if(NOT sym STREQUAL name OR sig STREQUAL clib_type_${name})
      list(APPEND cnames "${sym}")
    endif()
  endif()
  set(text "")
  foreach(cname IN LISTS cnames)
    if(NUMERICS_ARCH STREQUAL "win32" AND cname STREQUAL name)
      # As the C runtime's headers declare the name, imported or not and nothrow or not (the list's
      # third column), so that either declaration may come first without a warning from gcc or clang
      # (clang's -Wdll-attribute-on-redeclaration, -Winconsistent-dllimport; in C++ a nothrow on one
      # declaration only is an error).
      set(decl "${prefix}${ret} (${cname})(${params});\n")
      if(clib_nothrow_${name})
        set(decl "${prefix}${ret} NUMERICS_CRT_NOTHROW (${cname})(${params});\n")
      endif()
      if(clib_dllimport_${name})
        string(PREPEND decl "NUMERICS_IMPORT ")
      endif()
    elseif(NUMERICS_ARCH STREQUAL "win32" AND cname STREQUAL sym)
      # The build's own name of an export the C runtime declares too (sqrt_): imported.
      set(decl "NUMERICS_IMPORT ${prefix}${ret} (${cname})(${params});\n")
    elseif(NUMERICS_ARCH STREQUAL "win32")
      set(decl "${prefix}${ret} (${cname})(${own_params}) NUMERICS_SYMBOL(${sym});\n")
    elseif(cname STREQUAL name)
      set(decl "${prefix}${ret} (${cname})(${params}) NUMERICS_NOTHROW; NUMERICS_BIND(${cname}, ${sym});\n")
      if(params MATCHES "time_t")
        set(decl "#if !defined(NUMERICS_CLIENT_TIME64)\n${decl}#endif\n")
      endif()
    else()
      set(decl "${prefix}${ret} (${cname})(${own_params}) NUMERICS_NOTHROW; NUMERICS_BIND(${cname}, ${sym});\n")
    endif()
    string(APPEND text "${decl}")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(numerics_generate_exports tsv out)
  numerics_read_export_list("${tsv}" rows)
  get_filename_component(list_dir "${tsv}" DIRECTORY)
  set(clib_list "${list_dir}/c_library_names.tsv")
  if(NUMERICS_ARCH STREQUAL "win32")
    set(clib_list "${list_dir}/c_library_names_win32.tsv")
  endif()
  numerics_read_c_library_names("${clib_list}" clib)
  set(listed "")
  foreach(line IN LISTS rows)
    numerics_split_export_row("${line}")
    numerics_split_signature("${sig}")
    if(NOT ret STREQUAL "")
      list(APPEND listed "${name}")
    endif()
  endforeach()
  foreach(name IN LISTS clib_names)
    if(NOT name IN_LIST listed)
      message(FATAL_ERROR "${clib_list}: ${name} is no function of ${tsv}")
    endif()
  endforeach()
  set(table "// Generated from mathlib/exports/exports.tsv; do not edit.\n")
  set(symbols "// Generated from mathlib/exports/exports.tsv; do not edit.\n// NUMERICS_SYMBOLS(name, stk symbol, reg symbol), one per row of export_table.inc, in its order.\n")
  set(bound "// Generated from mathlib/exports/c_library_names.tsv; do not edit.\n")
  set(client_common "")
  foreach(build stk reg)
    set(dir "${out}/${build}")
    set(plain "")
    set(nodes "")
    set(aliases "/* Generated from mathlib/exports/exports.tsv; do not edit. */\n")
    set(globals "")
    set(impl "// Generated from mathlib/exports/exports.tsv; do not edit.\n#pragma once\n#include \"numerics_types.h\"\n\n/* Implementations are protected (direct, non-interposable calls inside the library) and made local by\n   the version script; only the export names of the list reach the dynamic symbol table. */\n#define NUMERICS_IMPL __attribute__((visibility(\"protected\")))\n#define NUMERICS_DATA __attribute__((visibility(\"default\")))\n#define NUMERICS_DATA_NAME(sym) __asm__(sym)\n\n")
    if(NUMERICS_ARCH STREQUAL "win32")
      # A DLL exports what its module-definition file lists and nothing else, and calls inside it are
      # direct anyway: no visibility. Data objects keep their C names (the file maps the export names).
      set(impl "// Generated from mathlib/exports/exports.tsv; do not edit.\n#pragma once\n#include \"numerics_types.h\"\n\n/* Only the export names of the module-definition file reach the DLL's export table. */\n#define NUMERICS_IMPL\n#define NUMERICS_DATA\n#define NUMERICS_DATA_NAME(sym)\n\n")
    endif()
    set(client "")
    set(support "")
    set(declared "")
    foreach(line IN LISTS rows)
      numerics_split_export_row("${line}")
      set(sym "${${build}_name}")
      numerics_split_signature("${sig}")
      if(build STREQUAL "stk")
        string(APPEND symbols "NUMERICS_SYMBOLS(\"${name}\", \"${stk_name}\", \"${reg_name}\")\n")
      endif()
      if(NOT ret STREQUAL "")
        if(NOT fn IN_LIST declared)
          list(APPEND declared "${fn}")
          if(family STREQUAL "clevel")
            string(APPEND impl "extern \"C\" NUMERICS_IMPL NUMERICS_CLEVEL ${ret} ${fn}(${params});\n")
          else()
            string(APPEND impl "extern \"C\" NUMERICS_IMPL ${ret} ${fn}(${params});\n")
          endif()
        endif()
        string(APPEND aliases "\"${sym}\" = ${fn};\n")
        string(APPEND globals "${sym}\n")
        if(name IN_LIST clib_names)
          string(APPEND aliases "\"${sym}@NUMERICS_HEADER_1\" = ${fn};\n")
          string(APPEND globals "${sym}@NUMERICS_HEADER_1\n")
          if(build STREQUAL "stk")
            string(APPEND bound "\"${name}\",\n")
          endif()
        endif()
        if(name MATCHES "^IF@(.*)$")
          set(ver "${CMAKE_MATCH_1}")
          string(APPEND nodes "${ver} { };\n")
          if(build STREQUAL "stk")
            string(APPEND client_common "NUMERICS_IF(${ret}, IF_${ver}, ${ver}, (${params}));\n")
          endif()
        endif()
        if(build STREQUAL "stk")
          string(APPEND table "NUMERICS_FUNCTION(\"${name}\", \"${family}\", ${sig}, \"${sig}\")\n")
        endif()
      else()
        # Data: the object is defined under its export name, so it has its true size in the dynamic table.
        string(APPEND impl "extern \"C\" NUMERICS_DATA const ${sig} ${fn} NUMERICS_DATA_NAME(\"${sym}\");\n")
        string(APPEND globals "${sym}\n")
        if(build STREQUAL "stk")
          string(APPEND table "NUMERICS_DATA(\"${name}\", \"${family}\", ${sig}, \"${sig}\")\n")
        endif()
      endif()
      # Every other name is a plain symbol of NUMERICS_1, declared for clients (the support entry points,
      # the names with two leading underscores, on request only).
      if(NOT name MATCHES "^IF@")
        list(APPEND plain "${sym}")
        numerics_client_declaration("${name}" "${sym}" "${family}" "${sig}" decl)
        if(name MATCHES "^__")
          string(APPEND support "${decl}")
        else()
          string(APPEND client "${decl}")
        endif()
      endif()
    endforeach()
    list(JOIN plain ";\n    " plain_text)
    numerics_write_if_changed("${dir}/numerics.map" "/* Generated from mathlib/exports/exports.tsv; do not edit. */\nNUMERICS_1 {\n  global:\n    ${plain_text};\n  local: *;\n};\n${nodes}NUMERICS_HEADER_1 { };\n")
    numerics_write_if_changed("${dir}/aliases.ld" "${aliases}")
    numerics_write_if_changed("${dir}/numerics_impl.h" "${impl}")
    numerics_write_if_changed("${dir}/globals.txt" "${globals}")
    set(client_${build} "${client}#if defined(NUMERICS_SUPPORT)\n${support}#endif\n")
  endforeach()

  numerics_write_if_changed("${out}/include/numerics_exports.h"
"/* Generated from mathlib/exports/exports.tsv; do not edit. Included by numerics.h. */
#ifndef NUMERICS_EXPORTS_H
#define NUMERICS_EXPORTS_H
#if defined(NUMERICS_REG)
${client_reg}#else
${client_stk}#endif
/* The Fortran intrinsics, bound to their '@' names (same name and convention in both builds). */
${client_common}#endif
")
  numerics_write_if_changed("${out}/export_table.inc" "${table}")
  numerics_write_if_changed("${out}/export_symbols.inc" "${symbols}")
  numerics_write_if_changed("${out}/header_bound.inc" "${bound}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${tsv}" "${clib_list}")
endfunction()
