#!/usr/bin/env bash
# The oldest language standards numerics.h is for, and the one before: numerics.h (both builds, with the
# support names) compiles as C99 and C++11 with -pedantic and the given flags (-Werror among them); as
# C++98 and C++03 it stops with exactly one error, the #error that names C++11.
#   standards.sh <compiler> [flags...]
set -uo pipefail
compiler="$1"; shift
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
fail=0
case "$compiler" in
  *++*) ext=cpp; good=(c++11); old=(c++98 c++03) ;;
  *) ext=c; good=(c99); old=() ;;
esac
printf '#include "numerics.h"\n' >"$work/probe.$ext"
for defines in "" "-DNUMERICS_REG -DNUMERICS_SUPPORT"; do
  for std in "${good[@]}"; do
    # shellcheck disable=SC2086
    if ! out="$("$compiler" "-std=$std" -pedantic "$@" $defines -c "$work/probe.$ext" -o /dev/null 2>&1)"; then
      echo "FAIL: -std=$std $defines does not compile:"; echo "$out" | head -20; fail=1
    fi
  done
  for std in "${old[@]}"; do
    # shellcheck disable=SC2086
    out="$("$compiler" "-std=$std" "$@" $defines -c "$work/probe.$ext" -o /dev/null 2>&1)" && {
      echo "FAIL: -std=$std $defines compiles"; fail=1; continue; }
    errors="$(grep -E '(error|warning):' <<<"$out")"
    if [[ "$(wc -l <<<"$errors")" != 1 || "$errors" != *"needs C++11 or later"* ]]; then
      echo "FAIL: -std=$std $defines: wanted one error naming C++11, got:"; echo "$out" | head -20; fail=1
    fi
  done
done
[ $fail -eq 0 ] && echo "ok: ${good[*]} compile${old[*]:+, ${old[*]} stop at the #error}"
exit $fail
