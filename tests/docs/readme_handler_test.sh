#!/usr/bin/env bash
# The README's handler example, as a client copies it: built as C99 (-pedantic) and as C++20 with
# -Wall -Wextra -Werror against both builds, and run; it prints what its comment says.
#   readme_handler_test.sh <README.md> <include folder> <generated include folder> <library folder> [flags...]
set -uo pipefail
readme="$1" include="$2" generated="$3" libdir="$4"; shift 4
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
# The first C block after the sentence that introduces it.
awk '/^A handler that counts the domain errors/ { found = 1 }
     found && /^```c$/ { inside = 1; next }
     inside && /^```$/ { exit }
     inside { print }' "$readme" >"$work/handler.c"
if ! grep -q '_set_matherr' "$work/handler.c"; then echo "FAIL: no handler example found in $readme"; exit 1; fi
cp "$work/handler.c" "$work/handler.cpp"
want="0, 2 domain errors"
fail=0
for build in stk reg; do
  defines=""; [ "$build" = reg ] && defines="-DNUMERICS_REG"
  for compiler in "handler.c gcc -std=c99 -pedantic" "handler.cpp g++ -std=c++20" "handler.cpp clang++ -std=c++20"; do
    read -r source cc std <<<"$compiler"
    # shellcheck disable=SC2086
    if ! out="$("$cc" $std "$@" -Wall -Wextra -Werror -fno-builtin $defines -I"$include" -I"$generated" \
                "$work/$source" -L"$libdir" -lnumerics_$build -o "$work/handler" 2>&1)"; then
      echo "FAIL: $cc $std, $build does not build:"; echo "$out" | head -20; fail=1; continue
    fi
    got="$(LD_LIBRARY_PATH="$libdir" "$work/handler" 2>&1)"
    if [ "$got" = "$want" ]; then echo "ok: $cc $std, $build"; else echo "FAIL: $cc $std, $build prints '$got', wanted '$want'"; fail=1; fi
  done
done
exit $fail
