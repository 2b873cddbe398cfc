# Writes the reference page from the export list:
#   cmake -DLIST=mathlib/exports/exports.tsv -DOUT=docs/reference.md -P cmake/NumericsReference.cmake
# With -DCHECK=ON it writes nothing and fails when OUT differs from what it would write.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/NumericsExports.cmake)

if(NOT LIST OR NOT OUT)
  message(FATAL_ERROR "usage: cmake -DLIST=<exports.tsv> -DOUT=<reference.md> -P NumericsReference.cmake")
endif()
numerics_read_export_list("${LIST}" rows sections)

set(page "# Reference

Every export of `numerics_stk` and `numerics_reg`, grouped by family, generated from
`mathlib/exports/exports.tsv` by `cmake -DLIST=mathlib/exports/exports.tsv -DOUT=docs/reference.md -P cmake/NumericsReference.cmake`
(a test checks that this page and the list agree).

Conventions: in `numerics_stk` every export takes its arguments on the stack (cdecl) on i386. In
`numerics_reg` the C-level exports carry a trailing underscore and on i386 take their first integer and
pointer arguments in EAX, EDX, ECX (`regparm(3)`); the special values carry a leading underscore; all
other names and conventions are those of `numerics_stk`. On x86_64 both builds use the SysV convention.
Names with '@' are versioned symbols: `IF@DSIN` is symbol `IF` with version `DSIN` (`numerics.h` declares
it as `IF_DSIN`).
")
set(count 0)
foreach(line IN LISTS sections)
  if(line MATCHES "^#(.*)$")
    set(section "${CMAKE_MATCH_1}")  # written with its first row, so empty sections stay out
    set(open_table OFF)
    continue()
  endif()
  if(NOT open_table)
    string(APPEND page "\n## ${section}\n")
    string(APPEND page "\n| stk | reg | signature | kind | what it does |\n|---|---|---|---|---|\n")
    set(open_table ON)
  endif()
  numerics_split_export_row("${line}")
  set(kind "${NUMERICS_FAMILY_KIND_${family}}")
  if(what STREQUAL "")
    set(what "-")
  endif()
  string(REPLACE "|" "\\|" sig "${sig}")
  string(REPLACE "|" "\\|" what "${what}")
  string(APPEND page "| `${stk_name}` | `${reg_name}` | `${sig}` | ${kind} | ${what} |\n")
  math(EXPR count "${count} + 1")
endforeach()
string(APPEND page "\n${count} exports.\n")

# The names numerics.h declares an export under where the C library's headers declare the export's own
# name otherwise (c_library_names.tsv on Linux, c_library_names_win32.tsv on Win32).
get_filename_component(list_dir "${LIST}" DIRECTORY)
numerics_read_c_library_names("${list_dir}/c_library_names.tsv" clib)
set(linux_names "${clib_names}")
foreach(n IN LISTS clib_names)
  set(linux_type_${n} "${clib_type_${n}}")
endforeach()
numerics_read_c_library_names("${list_dir}/c_library_names_win32.tsv" wclib)
string(APPEND page "
## Names of the client header

Where the C library's headers declare an export's name with another type, make it a macro, or may
define it inline, `numerics.h` declares the export under a name of its own, `numerics_<name>`, bound to
the export's symbol (on Linux by the symbol version `NUMERICS_HEADER_1`, on Win32 by an asm label for
gcc and clang and by the import library `numerics_stk.lib` for MSVC).

| header name | stk | reg | declared on | why |
|---|---|---|---|---|
")
foreach(line IN LISTS rows)
  numerics_split_export_row("${line}")
  set(platforms "")
  set(why "")
  set(clib_names "${linux_names}")
  foreach(n IN LISTS linux_names)
    set(clib_type_${n} "${linux_type_${n}}")
  endforeach()
  numerics_renamed_client_name("${name}" "${sig}" renamed)
  if(renamed)
    list(APPEND platforms "Linux")
    set(why "the C library's `${name}` is `${linux_type_${name}}`")
    if(sig MATCHES "time_t")
      set(why "it takes the library's time type, `NumericsTime`")
    endif()
  endif()
  set(clib_names "${wclib_names}")
  foreach(n IN LISTS wclib_names)
    set(clib_type_${n} "${wclib_type_${n}}")
  endforeach()
  string(REPLACE "char16_t" "wchar_t" wsig "${sig}")
  numerics_renamed_client_name("${name}" "${wsig}" wrenamed)
  if(wrenamed)
    list(APPEND platforms "Win32")
    if(why STREQUAL "")
      if(wclib_type_${name} STREQUAL "macro")
        set(why "the C runtime's headers make `${name}` a macro")
      elseif(wclib_type_${name} STREQUAL "inline")
        set(why "the C runtime's headers may define `${name}` inline or rename it")
      else()
        set(why "the C runtime's `${name}` is `${wclib_type_${name}}`")
      endif()
    endif()
  endif()
  if(platforms)
    list(JOIN platforms ", " platforms)
    string(REPLACE "|" "\\|" why "${why}")
    string(APPEND page "| `numerics_${name}` | `${stk_name}` | `${reg_name}` | ${platforms} | ${why} |\n")
  endif()
endforeach()
if(CHECK)
  file(READ "${OUT}" committed)
  if(NOT committed STREQUAL page)
    message(FATAL_ERROR "${OUT} does not match the export list: regenerate it with\n"
      "  cmake -DLIST=mathlib/exports/exports.tsv -DOUT=docs/reference.md -P cmake/NumericsReference.cmake")
  endif()
else()
  file(WRITE "${OUT}" "${page}")
endif()
