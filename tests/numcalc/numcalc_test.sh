#!/usr/bin/env bash
# The calculator: results with bit patterns, errno, the library's message line, the command line and its
# clean errors. One case a line: the exit status wanted, a text wanted in the output ('' for any), the
# arguments.
set -u
calc="$1"
fail=0
case_() {  # case_ <status> <expected substring> <arguments...>
  local want_status="$1" want="$2"; shift 2
  local out got
  out="$("$calc" "$@" 2>&1)"; got=$?
  if [[ $got != "$want_status" || "$out" != *"$want"* ]]; then
    echo "FAIL: numcalc $*: status $got (wanted $want_status), wanted '$want' in:"; echo "$out"; fail=1
  fi
}
refused() {  # refused <expected message> <arguments...>: status 2 and the one-line message
  local want="$1"; shift
  case_ 2 "numcalc: $want" "$@"
}

# Calls, values and what is printed after them
case_ 0 "result: inf  [0x7FF0000000000000]" __math1err 0x8104 710
case_ 0 "Overflow range error in exp" --build reg __math1err 0x8104 710
case_ 0 "errno: ERANGE" --build reg __math1err 0x8104 710
case_ 0 "result: 3" _FDClass x:7FF0000000000001
case_ 0 "result: 4" _FLClass x:7FFF:8000000000000000
case_ 0 "value: nan  [0x7FF8000000000000]" --build reg __d_posqnan
case_ 0 "result: (0  [0x0000000000000000], 0  [0x0000000000000000])" __qmath1err 0x2047 1,2
case_ 0 "result: (0.439999998  [0x3EE147AE], 0.0799999982  [0x3DA3D70A])" IF@C8Div 1,2 3,4
case_ 0 'text: "1.234568e+04"' __LDcvt 12345.678 6,1,0x01,e,2
case_ 0 'text: "10000000000000000000000000.00"' __LDcvt 1e25 2,0,0x02,0,0
case_ 0 'text: "-1.235e+03"' _EFG_Format -1234.5 %.3e
case_ 0 'text: "0.000125"' _EFG_Format 0.000125 %g
case_ 0 "argument pointer advanced by 12 bytes" _EFG_Format 1e4000L %Le
case_ 0 "end at offset 10" strtod "  -0x1.8p1"
case_ 0 "result: 2.2227587494850775e-162" sqrt 4.9e-324   # a denormal is read as it is

# Blanks around a number count for nothing, at either end
case_ 0 "result: 2  [0x4000000000000000]" sqrt " 4"
case_ 0 "result: 2  [0x4000000000000000]" sqrt "4 "
case_ 0 "result: 2  [0x4000000000000000]" sqrt " 4 "
case_ 0 "result: 1  [0x00000001]" _FDSign " -1 "
case_ 0 "result: 3" _FDClass " x:7FF0000000000001 "

# Names: as listed, the reg build's spelling (which calls reg), the header's spelling of an intrinsic
case_ 0 "Domain error in sqrt" sqrt_ -1
case_ 0 "value: inf  [0x7FF0000000000000]" ___d_infinity
case_ 0 "result: 0.8414709848078965" IF_DSIN 1
case_ 0 "result: 0.8414709848078965" --build=reg IF_DSIN 1
refused "sqrt_ is the numerics_reg name of sqrt" --build=stk sqrt_ 4
refused "unknown export 'sqrt__'" sqrt__ 4
refused "unknown export 'no_such_function'" no_such_function

# Options: both forms of a value, short forms, --, help, list, version
case_ 0 "Overflow range error in exp" --build=reg __math1err 0x8104 710
case_ 0 "Overflow range error in exp" -b reg __math1err 0x8104 710
case_ 0 "Domain error in sqrt" -- sqrt -1
case_ 0 "Domain error in sqrt" -s -- sqrt -1
case_ 0 "__math2err       double(MathErrorCode, const double*, const double*)" --list
case_ 0 "IF@C16Mul        ComplexDouble*(ComplexDouble*, ComplexDouble, ComplexDouble)" -l
case_ 0 "--handler=print|accept" -h
case_ 0 "numcalc (numerics) " --version
case_ 0 "
Copyright (c) 2026 the numerics developers
License MIT: <https://opensource.org/licenses/MIT>
" --version
if [[ "$("$calc" --list | grep -c -E '^[^ ]+ +[^ ]')" != 185 || "$("$calc" --list | wc -l)" != 185 ]]; then
  echo "FAIL: numcalc --list: not the 185 exports, one a line with its signature"; fail=1
fi
# --help is the short usage: the usage lines first (as a GNU program's help begins), options, one example,
# where the rest is; no export list, none of the manual's long sections.
help="$("$calc" --help)"
[[ "$(head -1 <<<"$help")" == "Usage: numcalc [-b stk|reg] "* && "$(sed -n 2p <<<"$help")" == "  or:  numcalc --compare "* ]] ||
  { echo "FAIL: numcalc --help does not begin with its Usage: lines:"; head -3 <<<"$help"; fail=1; }
for want in OPTIONS EXAMPLE "--list" "numcalc(1)"; do
  [[ "$help" == *"$want"* ]] || { echo "FAIL: numcalc --help lacks '$want'"; fail=1; }
done
for unwanted in __math2err ARGUMENTS "EXIT STATUS" ENVIRONMENT "point_position"; do
  [[ "$help" != *"$unwanted"* ]] || { echo "FAIL: numcalc --help has '$unwanted'"; fail=1; }
done
(( $(wc -l <<<"$help") <= 50 )) || { echo "FAIL: numcalc --help has $(wc -l <<<"$help") lines"; fail=1; }

# numcalc(1) says what numcalc loads, on Linux and on Windows, the status of a load failure, the JSON schema.
page="$("$calc" --man-page | sed 's/\\-/-/g')"
for want in libnumerics_stk.so.1 numerics_stk.dll cruntime_stk.dll numcalc.exe "numcalc: cannot load" "JSON: the keys" snake_case; do
  [[ "$page" == *"$want"* ]] || { echo "FAIL: numcalc --man-page lacks '$want'"; fail=1; }
done

# Options after the export, in their long form; "--" ends the options there as before the export
case_ 0 "result: 1.4142135623730951  [0x3FF6A09E667F3BCD]" sqrt 2 --soft
case_ 0 "result: 0.8414709848078965" IF_DSIN 1 --soft
case_ 0 "Overflow range error in exp" __math1err 0x8104 --build=reg 710
case_ 0 "Overflow range error in exp" __math1err 0x8104 710 --build reg
case_ 0 'handler: {type 1, name "sqrt"' sqrt -1 --handler=print
case_ 0 'handler: {type 1, name "sqrt"' sqrt -1 --hand print        # a unique beginning, as before the export
case_ 0 "Domain error in sqrt" sqrt -- -1
case_ 0 "end at offset 0" strtod -- --soft                          # text that looks like an option
case_ 0 "end at offset 0" -- strtod --soft
case_ 0 "--handler=print|accept" sqrt 2 --help
refused "unknown or ambiguous option '--fast'" sqrt 2 --fast
refused "option --build needs a value: stk or reg" sqrt 2 --build
refused "sqrt takes 1 argument: double(double) (after the export, options are written long: '-s' was taken as an argument)" sqrt 2 -s
refused "sqrt takes 1 argument" -- sqrt 2 --soft

# --compare stands anywhere before "--", as other options do, written whole or as a unique beginning;
# --compare --help is the comparison's usage.
case_ 0 "stk x87   0x3FEAED548F090CEE  0.8414709848078965" sin 1 --compare
case_ 0 "stk x87   0x3FEAED548F090CEE  0.8414709848078965" sin --compare 1
case_ 0 "stk x87   0x3FEAED548F090CEE  0.8414709848078965" --comp sin 1
case_ 0 "Usage: numcalc --compare [--format=text|tsv|json]" --compare --help
case_ 0 "Usage: numcalc --compare [--format=text|tsv|json]" sin 1 --compare --help
case_ 0 "  --range LO:HI" --compare -h
refused "--build takes stk or reg, not '--compare'" --build --compare sin 1
refused "not a number: '--compare'" -- sin --compare
refused "unknown option '--soft' for --compare" sin 1 --compare --soft

# No export: the operand is missing
for args in "" "--soft"; do
  # shellcheck disable=SC2086
  out="$("$calc" $args 2>&1 >/dev/null)"; got=$?
  if [[ $got != 2 || "$out" != "numcalc: missing operand
Try 'numcalc --help' for more information." ]]; then
    echo "FAIL: numcalc $args: status $got, wanted 2 with the missing operand:"; echo "$out"; fail=1
  fi
done

# Standard output that cannot be written: the write error, status 1, whatever was to be written
for args in "sqrt 2" "--handler=print sqrt -1" "--help" "--version" "--list" "--man-page" "--compare --help"; do
  # shellcheck disable=SC2086
  out="$("$calc" $args 2>&1 >/dev/full)"; got=$?
  if [[ $got != 1 || "$out" != *"numcalc: write error: No space left on device" ]]; then
    echo "FAIL: numcalc $args >/dev/full: status $got, wanted 1 with the write error:"; echo "$out"; fail=1
  fi
done
refused "option --build needs a value: stk or reg" --build
refused "option -b needs a value: stk or reg" -b
refused "option --handler needs a value" --handler
refused "--build takes stk or reg, not 'xyz'" --build xyz _FDClass 1
refused "option --soft takes no value" --soft=1 sqrt 1
refused "unknown or ambiguous option '--fast'" --fast _FDClass 1
refused "unknown or ambiguous option '-x'" -x _FDClass 1

# errno as the call left it, whatever numcalc's own writes do after it: with standard error closed (on
# Linux made buffered, so that numcalc's flush after the call has the report line to write and fails
# with EBADF) sqrt(-1) still shows EDOM.
# (stdbuf preloads its library: in a sanitized build ASan is then told not to insist on coming first.)
out="$(ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" stdbuf -e 4096 "$calc" sqrt -1 2>&-)"
[[ "$out" == *"errno: EDOM"* ]] || { echo "FAIL: numcalc sqrt -1 2>&-: wanted errno: EDOM in:"; echo "$out"; fail=1; }

# The handler installed for the call: print declines (message and errno follow), accept takes the
# substitute or the chosen result quietly
case_ 0 'handler: {type 1, name "sqrt", first_arg -1  [0xBFF0000000000000]' --handler=print sqrt -1
case_ 0 "errno: EDOM" --handler print sqrt -1
case_ 0 "Domain error in sqrt" --handler=print sqrt -1
case_ 0 "-> 1
result: -1  [0xBFF0000000000000]
errno: 0" --handler=accept:-1 acos 2
case_ 0 "result: 0  [0x0000000000000000]
errno: 0" --handler=accept --build=reg acos 2
case_ 0 "result: 1  [0x3FF0000000000000]" --handler=print sqrt 1   # no report, no handler line
refused "--handler takes print, accept or accept:VALUE, not 'maybe'" --handler=maybe sqrt -1
refused "not a number: 'x'" --handler=accept:x sqrt -1
for a in "--handler=accept acos 2" "--handler=print sqrt 1"; do
  # shellcheck disable=SC2086
  if "$calc" $a 2>&1 | grep -q "Domain error\|^handler:.*retval 1 "; then
    echo "FAIL: numcalc $a: a message line or a handler call it should not have"; fail=1
  fi
done

# Malformed and out-of-range values, argument counts
refused "sqrt takes 1 argument: double(double)" sqrt
refused "sqrt takes 1 argument: double(double)" sqrt 1 2
refused "__math2err takes 3 arguments" __math2err 0x2041 1
refused "out of range for a double (overflows): '1e999'" sqrt 1e999
refused "out of range for a double (overflows): '-1e999'" sqrt -1e999
refused "out of range for a double (underflows to zero): '1e-999'" sqrt 1e-999
refused "out of range for a float (overflows): '1e39'" IF@SIN 1e39
refused "out of range for an 80-bit value (overflows): '1e5000'" _FLClass 1e5000
refused "not a number: '1.5x'" _FDClass 1.5x
refused "not a number: '  '" _FDClass "  "
refused "malformed bit pattern" _FDClass x:12345678901234567
refused "a conversion is" _EFG_Format 1 %q
refused "a conversion control" __LDcvt 1 6,1,1

# Wide text: bytes widened one by one, \uXXXX for any unit, \\ for a backslash; results shown the same way
case_ 0 "result: -3  [0xC008000000000000]" --build reg wcstod "  -0x1.8p1"
case_ 0 "end at offset 2" wcstod '25\u01335'
case_ 0 "result: 1  [0x3FF0000000000000]" wcstod '1\u0131'
case_ 0 "end at offset 0" wcstod '\\1'
case_ 0 'result: u"-0.5"' --build reg _wgcvt -0.5 3
case_ 0 'result: u"15000"' _wecvt 1.5 5
refused "in wide text a backslash begins" wcstod '1\u01'
refused "in wide text a backslash begins" wcstod '1\x'
exit $fail
