#!/usr/bin/env bash
# The checker against vectors with one bit planted: a copy of one family's vectors in which one hex digit
# of one call's observation is changed by one bit. The checker must report that call, in the vectors'
# form, with the exit status of its kind: 1 for a library difference, 3 for an x87 instruction result
# (the x87-only outcome of an export marked x87-instructions).
#   planted_test.sh <checker> <vectors dir> <library dir> [wine-run]
set -euo pipefail
checker=$1 vectors=$2 lib=$3 runner=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
run() { if [ -n "$runner" ]; then "$runner" "$checker" "$@"; else "$checker" "$@"; fi; }

# plant <family> <export> <call pattern> <want status> <want line (ERE)>: flips the lowest bit of the last hex
# digit of the result of the export's first call line whose calls are exactly <call pattern>.
plant() {
  local family=$1 export=$2 calls=$3 want=$4 text=$5
  rm -rf "$work/v" && mkdir "$work/v"
  gzip -dc "$vectors/$family.vec.gz" | awk -v e="$export" -v c="$calls" -F '\t' -v OFS='\t' '
    /^= / { inside = ($0 ~ "^= " e "\t") }
    inside && !done && $1 == "" && $2 == c && match($3, /result=[0-9A-F]+/) {
      s = substr($3, RSTART, RLENGTH); last = substr(s, length(s), 1)
      d = index("0123456789ABCDEF", last) - 1; d = d % 2 ? d - 1 : d + 1
      $3 = substr($3, 1, RSTART + RLENGTH - 2) substr("0123456789ABCDEF", d + 1, 1) substr($3, RSTART + RLENGTH)
      done = 1; print "planted: " e " " c > "/dev/stderr"
    }
    { print }' >"$work/v/$family.vec"
  local status=0 out
  out=$(run --vectors "$work/v" --only "$export" "$lib" | tr -d '\r') || status=$?
  if [ "$status" != "$want" ] || ! grep -Eq "$text" <<<"$out" || ! grep -q "^DIFF $export: input #" <<<"$out"; then
    echo "FAIL: one bit planted in $export ($calls): exit status $status (want $want), output:"; echo "$out"; fail=1
  else
    echo "ok: one bit planted in $export ($calls) reported, exit status $status"
  fi
}

plant exponential-and-logarithm exp '*/soft/*' 1 "^exp +calls +[0-9]+ +agreeing +[0-9]+ +differing +6$"
plant extended ___LDM '*' 1 "^___LDM +calls +[0-9]+ +agreeing +[0-9]+ +differing +12$"
plant trigonometric sin '*/x87/*' 3 "x87 instruction results differ from the reference processor"
# The unchanged vectors agree.
cp "$vectors/trigonometric.vec.gz" "$work/v/trigonometric.vec.gz" && rm -f "$work/v/trigonometric.vec"
status=0
out=$(run --vectors "$work/v" --only sin "$lib" | tr -d '\r') || status=$?
[ $status = 0 ] && grep -q "all agree" <<<"$out" || { echo "FAIL: the unchanged vectors of sin: status $status"; echo "$out"; fail=1; }
exit $fail
