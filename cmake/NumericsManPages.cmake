# Section 3 manual pages from the export list, written at configure time beside the other generated files:
#   <out>/man3/numerics.3              the library: the two builds, naming, error reports, the family pages
#   <out>/man3/numerics-<family>.3     one page per section of the list ("# --- <title>"): every export of
#                                      the section with its names in both builds, declaration, signature,
#                                      kind, what it does and how it reports errors
#   <out>/man3/<name>.3                ".so" pages that lead each distinctive name to its family page: the
#                                      export names (sin_, __LDcvt, IF@DSIN, ___d_infinity) and the names
#                                      numerics.h declares them under (IF_DSIN, numerics_cabs); plain C
#                                      names (sin) get none, so that the system's own pages keep their names
# Every page carries the release date in its .TH line.
include(${CMAKE_CURRENT_LIST_DIR}/NumericsExports.cmake)

# Text for the man macros: backslashes and dashes escaped.
function(numerics_roff text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The page name of a section title: up to ':' or " (", lower case, blanks as '-'.
function(numerics_man_slug title out)
  string(REGEX REPLACE "[:(].*$" "" slug "${title}")
  string(STRIP "${slug}" slug)
  string(TOLOWER "${slug}" slug)
  string(REGEX REPLACE "[^a-z0-9]+" "-" slug "${slug}")
  set(${out} "${slug}" PARENT_SCOPE)
endfunction()

# Sets win32_name_<export> to the name the Win32 numerics.h declares the export under where the C
# runtime's headers declare its own name otherwise (numerics_strtod; c_library_names_win32.tsv), for the
# exports whose Linux declaration keeps its name.
function(numerics_win32_client_names tsv rows)
  get_filename_component(list_dir "${tsv}" DIRECTORY)
  numerics_read_c_library_names("${list_dir}/c_library_names_win32.tsv" clib)
  foreach(line IN LISTS rows)
    numerics_split_export_row("${line}")
    string(REPLACE "char16_t" "wchar_t" wsig "${sig}")
    numerics_renamed_client_name("${name}" "${wsig}" renamed)
    set(win32_name_${name} "${renamed}" PARENT_SCOPE)
  endforeach()
endfunction()

function(numerics_write_man_pages tsv out version date)
  numerics_read_export_list("${tsv}" rows sections)
  numerics_win32_client_names("${tsv}" "${rows}")
  get_filename_component(list_dir "${tsv}" DIRECTORY)
  numerics_read_c_library_names("${list_dir}/c_library_names.tsv" clib)
  set(dir "${out}/man3")
  set(th_tail "${date} \"numerics ${version}\" \"numerics library\"")
  set(reports_common "Reports go through the library's error handler (numerics\\-frame(3)). The report's \
record is offered to the handler installed with \\fB_set_matherr\\fR; when the handler declines, the library writes \
the message line (\"Domain error in sqrt\") to standard error, sets \\fBerrno\\fR (EDOM for DOMAIN, ERANGE \
otherwise) and returns the substitute result, which the function returns. The description of each export \
names its reports: the kind (DOMAIN, SING, OVERFLOW, TLOSS, PLOSS), the code and the substitute; an export \
whose description names none reports nothing through the handler.")
  set(reports_ext80 "These routines report nothing through the error handler: invalid operations, division \
by zero and overflow are signalled through the runtime's raisers (numcalc(1) prints them as \\fBraised:\\fR).")

  set(pages "")         # family page names, in list order
  set(links "")         # name|page pairs
  set(section "")
  set(index "")
  # One pass over the list; a family page is completed when the next section starts (and at the end).
  list(APPEND sections "#")
  foreach(line IN LISTS sections)
    if(line MATCHES "^#(.*)$")
      if(NOT section STREQUAL "" AND NOT names STREQUAL "")
        list(JOIN names ", " name_line)
        numerics_roff("${section}" section_roff)
        string(TOUPPER "${slug}" slug_upper)
        if(has_ext80)
          set(reports "${reports_ext80}")
        else()
          set(reports "${reports_common}")
        endif()
        file(WRITE "${dir}/numerics-${slug}.3.tmp"
".TH NUMERICS\\-${slug_upper} 3 ${th_tail}
.SH NAME
${name_line} \\- numerics: ${section_roff}
.SH SYNOPSIS
.nf
.B #include <numerics.h>
.sp
${synopsis}.fi
.PP
Link with \\fB\\-lnumerics_stk\\fR, or with \\fB\\-lnumerics_reg\\fR and \\fB\\-DNUMERICS_REG\\fR
(\\fBpkg\\-config numerics_stk\\fR, \\fBnumerics_reg\\fR). The declarations above are those of numerics_stk;
numerics_reg declares the C\\-level functions with a trailing underscore and the special values with a
leading one.
.SH DESCRIPTION
${description}.SH ERRORS
${reports}
.SH SEE ALSO
numerics(3), numcalc(1)
")
        list(APPEND pages "numerics-${slug}")
        string(APPEND index ".TP\n.BR numerics\\-${slug} (3)\n${section_roff}\n")
      endif()
      set(section "${CMAKE_MATCH_1}")
      numerics_man_slug("${section}" slug)
      set(names "")
      set(synopsis "")
      set(description "")
      set(has_ext80 OFF)
      continue()
    endif()
    numerics_split_export_row("${line}")
    if(family STREQUAL "ext80")
      set(has_ext80 ON)
    endif()
    # Names for the NAME line and the lead pages.
    foreach(n IN ITEMS "${stk_name}" "${reg_name}")
      numerics_roff("${n}" n_roff)
      if(NOT n_roff IN_LIST names)
        list(APPEND names "${n_roff}")
        if(n MATCHES "^_" OR n MATCHES "^IF@" OR n MATCHES "_$")
          list(APPEND links "${n}|numerics-${slug}")
        endif()
      endif()
    endforeach()
    # The declarations as numerics.h makes them: intrinsics under their C name IF_<name>, exports whose
    # C library declaration may disagree as numerics_<name> (on the library's time type), and those as
    # well under their own name where only a time_t differs (numerics_renamed_client_name). Each of these
    # names leads to the family page too.
    set(c_names "${stk_name}")
    set(symbol_note "")
    if(name MATCHES "^IF@(.*)$")
      set(version_name "${CMAKE_MATCH_1}")
      set(c_names "IF_${version_name}")
      set(symbol_note "  /* symbol ${name} */")
    endif()
    numerics_renamed_client_name("${name}" "${sig}" renamed)
    if(renamed)
      if(sig STREQUAL "${clib_type_${name}}")
        list(APPEND c_names "${renamed}")
      else()
        set(c_names "${renamed}")
      endif()
    endif()
    # The name the Win32 header adds (numerics_strtod, numerics_matherr ...), declared as the Linux one.
    set(win32_only "")
    if(NOT win32_name_${name} STREQUAL "" AND NOT win32_name_${name} IN_LIST c_names)
      set(win32_only "${win32_name_${name}}")
      list(APPEND c_names "${win32_only}")
    endif()
    numerics_split_signature("${sig}")
    foreach(c_name IN LISTS c_names)
      if(NOT c_name STREQUAL stk_name)
        list(APPEND links "${c_name}|numerics-${slug}")
      endif()
      set(note "${symbol_note}")
      set(decl_params "${params}")
      if(c_name STREQUAL renamed)
        set(note "  /* symbol ${stk_name} */")
        string(REPLACE "time_t" "NumericsTime" decl_params "${params}")
      elseif(c_name STREQUAL win32_only)
        set(note "  /* Win32; symbol ${stk_name} */")
        string(REPLACE "time_t" "NumericsTime" decl_params "${params}")
      endif()
      if(NOT ret STREQUAL "")
        set(decl "${ret} ${c_name}(${decl_params});${note}")
      else()
        set(decl "extern const ${sig} ${c_name};")
      endif()
      numerics_roff("${decl}" decl)
      string(APPEND synopsis "${decl}\n")
    endforeach()
    # The entry: names, signature and kind, what it does.
    numerics_roff("${stk_name}" stk_roff)
    numerics_roff("${reg_name}" reg_roff)
    numerics_roff("${sig}" sig_roff)
    # The family's words, with the reg name and the version put in and the bold marks set.
    numerics_roff("${NUMERICS_FAMILY_MAN_${family}}" kind)
    string(REPLACE "@reg@" "${reg_roff}" kind "${kind}")
    string(REPLACE "@version@" "${version_name}" kind "${kind}")
    string(REGEX REPLACE "\\*([^*]*)\\*" "\\\\fB\\1\\\\fR" kind "${kind}")
    set(linux_names "${c_names}")
    list(REMOVE_ITEM linux_names "${win32_only}")
    if(NOT linux_names STREQUAL stk_name AND NOT name MATCHES "^IF@")
      list(JOIN linux_names "\\fR and \\fB" declared_as)
      string(REPLACE "-" "\\-" declared_as "${declared_as}")
      string(APPEND kind "; numerics.h declares it as \\fB${declared_as}\\fR")
    endif()
    if(win32_only)
      numerics_roff("${win32_only}" win32_roff)
      string(APPEND kind "; on Win32 numerics.h declares it as \\fB${win32_roff}\\fR (the C runtime's headers \
declare \\fB${stk_roff}\\fR otherwise), bound to the export by an asm label, or by numerics_stk.lib for MSVC")
    endif()
    if(what STREQUAL "")
      set(what "(no description in the export list)")
    endif()
    numerics_roff("${what}" what_roff)
    string(APPEND description ".TP\n.B ${stk_roff}\n\\fI${sig_roff}\\fR; ${kind}.\n.br\n${what_roff}.\n")
  endforeach()

  # The library page.
  file(WRITE "${dir}/numerics.3.tmp"
".TH NUMERICS 3 ${th_tail}
.SH NAME
numerics \\- math runtime library in two builds, numerics_stk and numerics_reg
.SH SYNOPSIS
.nf
.B #include <numerics.h>
.fi
.PP
\\fBcc\\fR app.c $(\\fBpkg\\-config \\-\\-cflags \\-\\-libs numerics_stk\\fR)
.br
\\fBcc\\fR app.c $(\\fBpkg\\-config \\-\\-cflags \\-\\-libs numerics_reg\\fR)
.SH DESCRIPTION
\\fBnumerics_stk\\fR and \\fBnumerics_reg\\fR are one math runtime library built twice from the same sources,
each exporting the same entry points: C math functions, Fortran intrinsics, error reporting through a
replaceable handler, classification, software 80\\-bit arithmetic and decimal text conversion.
.PP
In numerics_reg the C\\-level functions carry a trailing underscore (\\fBsin_\\fR) and, on i386, take their
first integer and pointer arguments in registers (regparm(3)); the special values carry a leading
underscore (\\fB___d_infinity\\fR). Every other name and convention is that of numerics_stk, which takes
everything on the stack. On x86_64 both builds use the SysV convention. \\fBNUMERICS_C(sqrt)\\fR names a
C\\-level export in either build.
.PP
The Fortran intrinsics are versioned symbols: \\fBIF@DSIN\\fR is symbol \\fBIF\\fR, version \\fBDSIN\\fR;
numerics.h declares it as \\fBIF_DSIN\\fR, and dlvsym(handle, \"IF\", \"DSIN\") finds it at run time.
.PP
On Win32 the libraries are numerics_stk.dll and numerics_reg.dll, whose export tables hold the names as
they are spelled (GetProcAddress(dll, \"IF@DSIN\")). numerics_reg's C\-level functions take their first
integer and pointer arguments in EAX, EDX, ECX there too (GCC's regparm(3), not the platform's
__fastcall), so both platforms run the same code; a compiler without regparm calls numerics_stk. PE has
no symbol versions: an import library binds each name to the DLL the link finds first.
.PP
The elementary functions run on the x87 when the runtime reports one, otherwise on their software paths.
.SH FAMILIES
Each page lists its exports with their names in both builds, declaration, signature, what they do and how
they report errors. Every name that is not a plain C name (sin_, __LDcvt, IF@DSIN, and the names numerics.h
declares, IF_DSIN, numerics_cabs) also has a page of its own that leads to its family's page.
${index}.SH ERRORS
${reports_common}
.SH SEE ALSO
numcalc(1)
")

  # Lead pages, and the move of the new set into place (pages no longer listed are removed).
  foreach(pair IN LISTS links)
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 n)
    list(GET pair 1 page)
    file(WRITE "${dir}/${n}.3.tmp" ".so man3/${page}.3\n")
  endforeach()
  file(GLOB old "${dir}/*.3")
  foreach(f IN LISTS old)
    if(NOT EXISTS "${f}.tmp")
      file(REMOVE "${f}")
    endif()
  endforeach()
  file(GLOB fresh "${dir}/*.3.tmp")
  foreach(f IN LISTS fresh)
    string(REGEX REPLACE "\\.tmp$" "" target "${f}")
    file(READ "${f}" content)
    numerics_write_if_changed("${target}" "${content}")
    file(REMOVE "${f}")
  endforeach()
endfunction()
