# Makes the one relocatable object of a static numerics library (mathlib/CMakeLists.txt):
#   cmake -DLINK=<compiler;flags...> -DOBJECTS=<objects...> -DALIASES=<aliases.ld> -DGLOBALS=<globals.txt>
#         -DNM=<nm> -DREADELF=<readelf> -DOBJCOPY=<objcopy> -DOUT=<object> -P NumericsStaticObject.cmake
# The objects are linked with the alias script (-r), so every export name is defined beside its
# implementation. Then every symbol but the export names is made local, except the weak ones and the
# names of COMDAT groups (inline functions, the i386 PC thunks): the linker may keep another object's copy
# of such a group, and the references must reach that copy.
execute_process(COMMAND ${LINK} -nostdlib -r -o ${OUT}.all ${OBJECTS} ${ALIASES} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${NM} --defined-only -g ${OUT}.all OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
file(READ ${GLOBALS} keep)
string(REGEX MATCHALL "[^\n]+ [VWuv] [^\n]+" weak "${symbols}")
foreach(line IN LISTS weak)
  string(REGEX REPLACE "^.* [VWuv] " "" name "${line}")
  string(APPEND keep "${name}\n")
endforeach()
execute_process(COMMAND ${READELF} -g -W ${OUT}.all OUTPUT_VARIABLE groups COMMAND_ERROR_IS_FATAL ANY)
# "COMDAT group section [    1] `.group' [<name>] contains 2 sections:"; brackets would hold CMake's lists
# together, so they become angle brackets first.
string(REPLACE "[" "<" groups "${groups}")
string(REPLACE "]" ">" groups "${groups}")
string(REGEX MATCHALL "<[^<>\n]+> contains" signatures "${groups}")
foreach(line IN LISTS signatures)
  string(REGEX REPLACE "^<(.+)> contains$" "\\1" name "${line}")
  string(APPEND keep "${name}\n")
endforeach()
file(WRITE ${OUT}.keep "${keep}")
execute_process(COMMAND ${OBJCOPY} --keep-global-symbols=${OUT}.keep ${OUT}.all ${OUT} COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${OUT}.all)
