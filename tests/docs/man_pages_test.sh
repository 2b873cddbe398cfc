#!/usr/bin/env bash
# Manual pages a user reaches:
#   man_pages_test.sh numcalc <numcalc> <numcalc.1>   the committed page is what numcalc --man-page prints
#   man_pages_test.sh man3 <man3 folder> <exports.tsv> every export has its names on its family page, every
#                                                      lead page leads to an existing page
# and every page renders without a warning from groff.
set -u
fail=0
lint() {  # lint <page>: groff's warnings (all of them) on a page
  local out; out="$(groff -man -Tutf8 -ww -z "$1" 2>&1)"
  if [[ -n "$out" ]]; then echo "FAIL: $1: groff warns:"; echo "$out"; fail=1; fi
}
case "$1" in
  numcalc)
    if ! diff <("$2" --man-page) "$3"; then
      echo "FAIL: $3 is not what numcalc --man-page prints: regenerate it with"
      echo "  build/x86_64/bin/numcalc --man-page > docs/man/numcalc.1"
      fail=1
    fi
    lint "$3"
    ;;
  man3)
    dir="$2"
    while IFS=$'\t' read -r name _ family _; do
      [[ -z "$name" || "$name" == \#* || "$name" == name ]] && continue
      stk="$name"; reg="$name"
      [[ $family == clevel ]] && reg="${name}_"
      [[ $family == special ]] && reg="_${name}"
      page="$(grep -l -F -x -e ".B ${stk//-/\\-}" "$dir"/numerics-*.3 | head -1)"
      if [[ -z "$page" ]]; then echo "FAIL: $name has no entry on a family page"; fail=1; continue; fi
      for n in "$stk" "$reg"; do
        if ! sed -n '/^\.SH NAME/,/^\.SH SYNOPSIS/p' "$page" | grep -q -F -w -e "${n//-/\\-}"; then
          echo "FAIL: $n is not on the NAME line of $(basename "$page")"; fail=1
        fi
        if [[ $n == _* || $n == IF@* || $n == *_ ]] && ! grep -q -x -F ".so man3/$(basename "$page")" "$dir/$n.3" 2>/dev/null; then
          echo "FAIL: $n.3 does not lead to $(basename "$page")"; fail=1
        fi
      done
    done < "$3"
    for f in "$dir"/*.3; do
      if grep -q '^\.so ' "$f"; then
        target="$dir/$(basename "$(sed -n 's/^\.so //p' "$f")")"
        [[ -f "$target" ]] || { echo "FAIL: $f leads to a missing page"; fail=1; }
      else
        lint "$f"
      fi
    done
    ;;
esac
exit $fail
