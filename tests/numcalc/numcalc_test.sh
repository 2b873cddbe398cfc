#!/usr/bin/env bash
# The calculator: results with bit patterns, errno, the library's message line, and clean errors.
set -u
calc="$1"
fail=0
check() {  # check <description> <expected substring> <command...>
  local what="$1" want="$2"; shift 2
  local out; out="$("$@" 2>&1)"
  if [[ "$out" != *"$want"* ]]; then echo "FAIL: $what: wanted '$want' in:"; echo "$out"; fail=1; fi
}
status() {  # status <description> <expected status> <command...>
  local what="$1" want="$2"; shift 2
  "$@" >/dev/null 2>&1; local got=$?
  if [[ $got != "$want" ]]; then echo "FAIL: $what: status $got, wanted $want"; fail=1; fi
}
check "overflow report" "result: inf  [0x7FF0000000000000]" "$calc" __math1err 0x8104 710
check "message line" "Overflow range error in exp" "$calc" --build reg __math1err 0x8104 710
check "errno" "errno: ERANGE" "$calc" --build reg __math1err 0x8104 710
check "bit-pattern argument" "result: 3" "$calc" _FDClass x:7FF0000000000001
check "80-bit argument" "result: 4" "$calc" _FLClass x:7FFF:8000000000000000
check "data export" "value: nan  [0x7FF8000000000000]" "$calc" --build reg __d_posqnan
check "complex result" "result: (0  [0x0000000000000000], 0  [0x0000000000000000])" "$calc" __qmath1err 0x2047 1,2
check "complex intrinsic result area" "result: (0.439999998  [0x3EE147AE], 0.0799999982  [0x3DA3D70A])" "$calc" IF@C8Div 1,2 3,4
check "help lists signatures" "__math2err       double(MathErrorCode, const double*, const double*)" "$calc" --help
check "conversion control record" 'text: "1.234568e+04"' "$calc" __LDcvt 12345.678 6,1,0x01,e,2
check "printf conversion" 'text: "-1.235e+03"' "$calc" _EFG_Format -1234.5 %.3e
check "long double argument" "argument pointer advanced by 12 bytes" "$calc" _EFG_Format 1e4000L %Le
check "end position" "end at offset 10" "$calc" strtod "  -0x1.8p1"
check "wide text" "result: -3  [0xC008000000000000]" "$calc" --build reg wcstod "  -0x1.8p1"
check "wide end position in units" "end at offset 2" "$calc" wcstod '25\u01335'
check "wide escape, digit low byte" "result: 1  [0x3FF0000000000000]" "$calc" wcstod '1\u0131'
check "wide backslash" "end at offset 0" "$calc" wcstod '\\1'
check "wide result" 'result: u"-0.5"' "$calc" --build reg _wgcvt -0.5 3
check "wide digits" 'result: u"15000"' "$calc" _wecvt 1.5 5
status "malformed wide escape" 2 "$calc" wcstod '1\u01'
status "backslash without escape" 2 "$calc" wcstod '1\x'
status "malformed conversion" 2 "$calc" _EFG_Format 1 %q
status "malformed conversion control" 2 "$calc" __LDcvt 1 6,1,1
status "help" 0 "$calc" --help
status "unknown export" 2 "$calc" no_such_function
status "malformed number" 2 "$calc" _FDClass 1.5x
status "malformed bits" 2 "$calc" _FDClass x:12345678901234567
status "too few arguments" 2 "$calc" __math2err 0x2041 1
status "unknown option" 2 "$calc" --fast _FDClass 1
status "bad build" 2 "$calc" --build xyz _FDClass 1
check "one-line error" "numcalc: unknown export 'no_such_function'" "$calc" no_such_function
exit $fail
