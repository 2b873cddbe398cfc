#!/usr/bin/env bash
# Manual pages a user reaches:
#   man_pages_test.sh numcalc <date> <numcalc> <numcalc.1>
#       the committed page is what numcalc --man-page prints
#   man_pages_test.sh man3 <date> <man3 folder> <exports.tsv> <numerics_exports.h>
#       every export has its names on its family page, every name numerics.h declares that is not a plain C
#       name has a page that leads to the family page naming it, every lead page leads to an existing page
# and every page renders without a warning from groff and carries the release date <date> in its .TH line.
set -u
fail=0
mode="$1" date="$2"; shift 2
lint() {  # lint <page>: groff's warnings (all of them) on a page, and its date
  local out; out="$(groff -man -Tutf8 -ww -z "$1" 2>&1)"
  if [[ -n "$out" ]]; then echo "FAIL: $1: groff warns:"; echo "$out"; fail=1; fi
  local th; th="$(grep -m1 '^\.TH ' "$1")"
  if [[ "$(awk '{ print $4 }' <<<"$th")" != "$date" ]]; then echo "FAIL: $1: '$th' does not carry the date $date"; fail=1; fi
}
case "$mode" in
  numcalc)
    if ! diff <("$1" --man-page) "$2"; then
      echo "FAIL: $2 is not what numcalc --man-page prints: regenerate it with"
      echo "  build/x86_64/bin/numcalc --man-page > docs/man/numcalc.1"
      fail=1
    fi
    lint "$2"
    ;;
  man3)
    dir="$1"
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
    done < "$2"
    # The names a client types: every name the header declares (functions in parentheses, the intrinsics'
    # IF_ names, data) other than a plain C name (sin, matherr), which keeps the system's page.
    names="$(sed -n -e 's/.*NUMERICS_IF([^,]*, \(IF_[A-Za-z0-9]*\),.*/\1/p' \
                    -e 's/^extern const [^;]* \([A-Za-z_][A-Za-z0-9_]*\);$/\1/p' \
                    -e 's/^[^#(]*(\([A-Za-z_][A-Za-z0-9_]*\))(.*/\1/p' "$3" | sort -u)"
    [[ "$(wc -l <<<"$names")" -gt 200 ]] || { echo "FAIL: only $(wc -l <<<"$names") names read from $3"; fail=1; }
    while read -r n; do
      [[ $n =~ ^[a-z][a-z0-9]*$ ]] && continue
      target="$(sed -n 's|^\.so man3/||p' "$dir/$n.3" 2>/dev/null)"
      if [[ -z "$target" ]]; then echo "FAIL: numerics.h declares $n, and man 3 $n finds no page"; fail=1; continue; fi
      if ! grep -q -F -w -e "$n" "$dir/$target"; then echo "FAIL: $n.3 leads to $target, which does not name it"; fail=1; fi
    done <<<"$names"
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
