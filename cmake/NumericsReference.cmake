# Writes the reference page from the export list:
#   cmake -DLIST=mathlib/exports/exports.tsv -DOUT=docs/reference.md -P cmake/NumericsReference.cmake
# With -DCHECK=ON it writes nothing and fails when OUT differs from what it would write.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/NumericsExports.cmake)

if(NOT LIST OR NOT OUT)
  message(FATAL_ERROR "usage: cmake -DLIST=<exports.tsv> -DOUT=<reference.md> -P NumericsReference.cmake")
endif()
numerics_read_export_list("${LIST}" rows)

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
foreach(line IN LISTS rows)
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
if(CHECK)
  file(READ "${OUT}" committed)
  if(NOT committed STREQUAL page)
    message(FATAL_ERROR "${OUT} does not match the export list: regenerate it with\n"
      "  cmake -DLIST=mathlib/exports/exports.tsv -DOUT=docs/reference.md -P cmake/NumericsReference.cmake")
  endif()
else()
  file(WRITE "${OUT}" "${page}")
endif()
