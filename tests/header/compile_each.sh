#!/usr/bin/env bash
# Compiles each header-order source to an object with the given compiler and flags, each under the
# language standard that begins its file name (c11_... is compiled with -std=c11); reports every source
# that fails, with the compiler's messages.
#   compile_each.sh <compiler> [flags...] -- <source>...
set -uo pipefail
compiler="$1"; shift
flags=()
while [ "$1" != "--" ]; do flags+=("$1"); shift; done
shift
fail=0
for source in "$@"; do
  base="$(basename "$source")"
  if ! out="$("$compiler" "-std=${base%%_*}" "${flags[@]}" -c "$source" -o /dev/null 2>&1)"; then
    echo "FAIL: $base ($(grep -h '^#include' "$source" | grep -v uses.inc | cut -d' ' -f2 | tr '\n' ' '))"
    echo "$out" | head -20
    fail=1
  fi
done
[ $fail -eq 0 ] && echo "ok: $# sources"
exit $fail
