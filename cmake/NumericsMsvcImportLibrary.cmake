# Build step of cmake/NumericsMsvcImportLibraries.cmake: one MSVC import library from a module-definition
# file whose EXPORTS may hold C-name aliases, "<cname> == "<export>"":
#   - every export becomes a short import record (llvm-dlltool): _sqrt and __imp__sqrt import "sqrt";
#   - an alias of an '@' name (IF_DSIN == "IF@DSIN") becomes a small object of its own defining _IF_DSIN
#     (a jump through __imp__IF@DSIN) and __imp__IF_DSIN (the address of _IF_DSIN), so that a plain and a
#     __declspec(dllimport) declaration of IF_DSIN both reach IF@DSIN;
#   - an alias of a name the C runtime exports as well (numerics_strtod == "strtod") jumps through an
#     import record of its own, __imp__strtod@numerics, which imports "strtod" by its undecorated name:
#     whatever the order of this library and the C runtime's on the link line, numerics_strtod is this
#     DLL's strtod.
# Each object is marked SAFESEH-compatible (@feat.00 = 1; it holds no exception handler), as every object
# of an x86 link with /safeseh must be, and is pulled into a link only by a reference to its names.
# cmake -DDLLTOOL=<llvm-dlltool> -DLIBTOOL=<llvm-lib> -DCLANG=<clang> -DDEF=<file> -DDLL=<name.dll>
#       -DOUT=<name.lib> -DWORK=<scratch folder> -P NumericsMsvcImportLibrary.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(STRINGS "${DEF}" lines)
set(exports "")
set(renamed "")
set(objects "")
foreach(line IN LISTS lines)
  if(line MATCHES "^  ([A-Za-z_][A-Za-z_0-9]*) == \"([^\"]+)\"( DATA)?$")
    set(cname "${CMAKE_MATCH_1}")
    set(target "${CMAKE_MATCH_2}")
    if(CMAKE_MATCH_3)
      message(FATAL_ERROR "${DEF}: an alias of data (${cname}) cannot be made: ${line}")
    endif()
    if(target MATCHES "@")
      set(slot "__imp__${target}")
    else()
      set(slot "__imp__${target}@numerics")
      string(APPEND renamed "  \"${target}@numerics\"\n")
    endif()
    file(WRITE "${WORK}/${cname}.s"
"# ${cname}: ${target} of ${DLL}
	.def	@feat.00;	.scl	3;	.type	0;	.endef
	.globl	@feat.00
.set @feat.00, 1
	.text
	.globl	_${cname}
	.p2align	4
_${cname}:
	jmpl	*${slot}
	.data
	.globl	__imp__${cname}
	.p2align	2
__imp__${cname}:
	.long	_${cname}
")
    execute_process(COMMAND "${CLANG}" --target=i686-pc-windows-msvc -c "${WORK}/${cname}.s" -o "${WORK}/${cname}.obj"
      RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "assembling the alias ${cname} failed")
    endif()
    list(APPEND objects "${WORK}/${cname}.obj")
  else()
    string(APPEND exports "${line}\n")
  endif()
endforeach()
file(WRITE "${WORK}/exports.def" "${exports}")
set(inputs "${WORK}/exports.lib")
execute_process(COMMAND "${DLLTOOL}" -m i386 -d "${WORK}/exports.def" -D "${DLL}" -l "${WORK}/exports.lib" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "llvm-dlltool failed on ${DEF}")
endif()
if(renamed)
  # -k: each record's symbol keeps its "@numerics" suffix, and the DLL's name is the symbol undecorated.
  file(WRITE "${WORK}/renamed.def" "LIBRARY \"${DLL}\"\nEXPORTS\n${renamed}")
  execute_process(COMMAND "${DLLTOOL}" -m i386 -k -d "${WORK}/renamed.def" -D "${DLL}" -l "${WORK}/renamed.lib"
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "llvm-dlltool failed on the renamed imports of ${DEF}")
  endif()
  list(APPEND inputs "${WORK}/renamed.lib")
endif()
execute_process(COMMAND "${LIBTOOL}" /machine:x86 "/out:${OUT}" ${inputs} ${objects} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "llvm-lib failed making ${OUT}")
endif()
