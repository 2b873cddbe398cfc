#!/usr/bin/env bash
# numcalc --compare: the worked examples against their committed output (tests/numcalc/compare, one file
# per target, both with MPFR), the two of them in the README and numcalc(1) as committed, then
# a table of cases: one a line, the exit status wanted, a text wanted in the output, the arguments.
#   compare_test.sh NUMCALC ARCH MPFR(1|0) README
set -u
calc="$1" arch="$2" mpfr="$3" readme="$4"
here="$(cd "$(dirname "$0")" && pwd)"
fail=0

# Worked examples: byte for byte.
for c in "sin 1e22" "pow 10 -5" "acosh 1e300" "strtod 2.2250738585072011e-308"; do
  want="$here/compare/${c// /_}.$arch.txt"
  # shellcheck disable=SC2086
  if ! diff -u "$want" <("$calc" --compare $c 2>&1); then
    echo "FAIL: numcalc --compare $c differs from $want"; fail=1
  fi
done
# The two in the documentation: the README's blocks and the manual page's example blocks show the
# x86_64 output as committed.
if [[ $arch == x86_64 ]]; then
  for c in "sin 1e22" "strtod 2.2250738585072011e-308"; do
    want="$here/compare/${c// /_}.x86_64.txt"
    shown="$(awk -v cmd="\$ numcalc --compare $c" '$0 == cmd { on = 1; next } on && /^```/ { exit } on' "$readme")"
    [[ "$shown" == "$(cat "$want")" ]] || { echo "FAIL: README's example numcalc --compare $c is not $want"; fail=1; }
    paged="$("$calc" --man-page | sed 's/\\-/-/g' |
      awk -v cmd="\$ numcalc --compare $c" '$0 == cmd { on = 1; next } on && /^\.fi$/ { exit } on')"
    [[ "$(printf '%s\n' "$paged" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}')" == "$(cat "$want")" ]] ||
      { echo "FAIL: numcalc(1)'s example numcalc --compare $c is not $want"; fail=1; }
  done
fi

case_() {  # case_ <status> <expected substring> <arguments after --compare...>
  local want_status="$1" want="$2"; shift 2
  local out got
  out="$("$calc" --compare "$@" 2>&1)"; got=$?
  if [[ $got != "$want_status" || "$out" != *"$want"* ]]; then
    echo "FAIL: numcalc --compare $*: status $got (wanted $want_status), wanted '$want' in:"; echo "$out"; fail=1
  fi
}
refused() {  # refused <expected message> <arguments after --compare...>
  local want="$1"; shift
  case_ 2 "numcalc: $want" "$@"
}
absent() {  # absent <text> <arguments after --compare...>: the text is not in the output
  local unwanted="$1"; shift
  if "$calc" --compare "$@" 2>&1 | grep -qF -- "$unwanted"; then
    echo "FAIL: numcalc --compare $*: '$unwanted' in the output"; fail=1
  fi
}

# Rows: both builds on both paths, one row per build for an export with one path; the host where it has
# the function; bit-for-bit groups.
case_ 0 "stk x87   0x3FEAED548F090CEE  0.8414709848078965" sin 1
case_ 0 "bit for bit: all rows agree" sin 1
case_ 0 "stk x87   0x4000000000000000" sqrt 4
case_ 0 "host      0x4000000000000000" sqrt 4
case_ 0 "stk   0x4000000000000000" floor 2.5                 # one path
absent "stk x87" floor 2.5
case_ 0 "stk x87   0x3FE0000000000000" IF@DSIN x:3FE0C152382D7366   # asin(0.5)'s sine, the intrinsic
case_ 0 "no host column: the host C library is not compared for __FLDD" __FLDD 1 3
absent "stk x87" __FLDD 1 3
# The columns: report line, errno, raiser and x87 flags, handler records, text after the result.
case_ 0 "Domain error in sqrt" sqrt -1
case_ 0 "EDOM" sqrt -1
case_ 0 "IE" __sqrt87 -1
case_ 0 'handler' --handler=print sqrt -1
case_ 0 '{type 1, name "sqrt", first_arg -1, second_arg -1, retval 0} -> 0' --handler=print sqrt -1
case_ 0 "-> 1" --handler=accept:7 acos 2
absent "Domain error" --handler=accept:7 acos 2
case_ 0 "0x401C000000000000  7 " --handler=accept:7 acos 2
case_ 0 "end 4" strtod " 1.5x"
case_ 0 "status 3 end 1" __Strtold 1
# Complex (both parts), 80-bit results, digits, the wide forms beside the narrow ones.
case_ 0 "0xBFF21969C4953CD1, 0x4003C618A2274AFD  -1.1312043837568135, 2.4717266720048188" IF@CDEXP 1,2
case_ 0 "0x3EE147AE, 0x3DA3D70A  0.44, 0.08" IF@C8Div 1,2 3,4
case_ 0 "stk  0x3FFD:AAAAAAAAAAAAAAAA  0.33333333333333333332" __FLDD 1 3
case_ 0 "13 decpt 0 sign 0" ecvt 0.125 2
case_ 0 "stk wide  0x3FF8000000000000" strtod 1.5 --wide
case_ 0 "reg wide  16 decpt 1 sign -1" ecvt -1.55 2 --wide
# Options anywhere after --compare; an argument with a dash is an argument.
case_ 0 "pow(10, -5)" --format=text pow 10 -5
case_ 0 "pow(-2, 3)" pow -- -2 3
# Scripts: tsv and json.
case_ 0 "row	hex	decimal" pow 10 -5 --format=tsv
case_ 0 "stk x87	0x3EE4F8B588E368F4	1.0000000000000006e-05" pow 10 -5 --format tsv
case_ 0 '{"export": "pow", "arguments": ["10", "-5"]' pow 10 -5 --format=json
case_ 0 '"row": "reg soft", "hex": "0x3EE4F8B588E368F4"' pow 10 -5 --format=json
# JSON: one schema for one call and for a range (the same top-level keys; "range" null for one call,
# "exact" null for a range, the drawn argument "x" among the arguments), every key snake_case, numbers
# as JSON numbers.
one="$("$calc" --compare pow 10 -5 --format=json)" many="$("$calc" --compare pow 2 --range 0:10 --samples 20 --format=json)"
json() {  # json <jq filter> <document> <what>: the filter holds
  jq -e "$1" >/dev/null <<<"$2" || { echo "FAIL: numcalc --compare --format=json, $3: not $1 in:"; echo "$2"; fail=1; }
}
[[ "$(jq -c keys <<<"$one")" == "$(jq -c keys <<<"$many")" ]] ||
  { echo "FAIL: numcalc --compare --format=json: one call and a range have different keys:"; jq -c keys <<<"$one$many"; fail=1; }
for doc in "$one" "$many"; do
  json '[.. | objects | keys[]] | all(test("^[a-z][a-z0-9_]*$"))' "$doc" "snake_case keys"
done
json '.range == null and .arguments == ["10", "-5"] and .host == true' "$one" "one call"
json '.rows[0] | (.decimal | type) == "number" and (.errno | type) == "number" and .x87_flags == ["PE"] and .report == null' "$one" "one call"
json '.rows[1].same_as == "stk x87" and .rows[0].same_as == null' "$one" "one call"
json '.exact == null and .arguments == ["x", "2"] and .range.lo == 0 and .range.hi == 10 and .range.samples == 20' "$many" "a range"
json '.range.draws == "uniform" and .rows[0].differs[0].from == "stk soft" and (.rows[0].differs[0].draws | type) == "number"' "$many" "a range"
json '.rows[0].wrong_class == 0' "$many" "a range"
json '.rows[0].decimal == [-1.1312043837568135, 2.4717266720048188]' "$("$calc" --compare IF@CDEXP 1,2 --format=json)" "a complex result"
json '.rows[0].digits == "13 decpt 0 sign 0"' "$("$calc" --compare ecvt 0.125 2 --format=json)" "digits"
json '.rows[0].text == "end 3" and (.rows[0].decimal | type) == "number"' "$("$calc" --compare strtod 1.5x --format=json)" "text"
json '.rows[0].errno_name == "EDOM" and .rows[0].report == "Domain error in sqrt"' "$("$calc" --compare sqrt -1 --format=json)" "errno"
# The fixed argument of a range over one argument of two stands in its title.
case_ 0 "pow(x, 2) over [0, 10] (uniform draws), 20 samples, seed 1" pow 2 --range 0:10 --samples 20
# No colour in a pipe.
absent $'\033' sin 1e22
absent $'\033' sin --range 0:7 --samples 50
# On a terminal colour, unless NO_COLOR is present and not empty (an empty one counts for nothing).
colours() {  # colours <NO_COLOR or "unset">: the escapes in numcalc --compare sin 1e22 on a terminal
  local env=(env TERM=xterm "NO_COLOR=$1"); [[ $1 == unset ]] && env=(env -u NO_COLOR TERM=xterm)
  "${env[@]}" script -qec "'$calc' --compare sin 1e22" /dev/null </dev/null | grep -c $'\033'
}
for want in "unset:yes" ":yes" "1:no" "0:no"; do
  n="$(colours "${want%:*}")"
  [[ ( ${want#*:} == yes && $n -gt 0 ) || ( ${want#*:} == no && $n == 0 ) ]] ||
    { echo "FAIL: numcalc --compare on a terminal with NO_COLOR ${want%:*}: $n lines in colour"; fail=1; }
done
# Ranges: seeded, the same figures on every run; how often the rows differ.
case_ 0 "sin over [0, 7] (uniform draws), 200 samples, seed 3" sin --range 0:7 --samples 200 --seed 3
case_ 0 "differs from stk soft" sin --range 0:7 --samples 200
case_ 0 "log over [1, 1e+300] (logarithmic draws)" log --range 1:1e300 --samples 50
case_ 0 "jn(2, x) over [0, 10]" jn 2 --range 0:10 --samples 50
# What the README says --range takes: real arguments of doubles and floats, one of two, 80-bit ones.
case_ 0 "IF@SIN over [0, 1]" IF@SIN --range 0:1 --samples 20
case_ 0 "atan2(x, 1) over [-1, 1]" atan2 1 --range -1:1 --samples 20
case_ 0 "__FLDA(x, 1) over [0, 1]" __FLDA 1 --range 0:1 --samples 20
case_ 0 "__iLDFD over [0, 1]" __iLDFD --range 0:1 --samples 20
out1="$("$calc" --compare exp --range -700:700 --samples 300 --seed 9 --format=tsv)"
out2="$("$calc" --compare exp --range -700:700 --samples 300 --seed 9 --format=tsv)"
[[ "$out1" == "$out2" ]] || { echo "FAIL: --range with one seed gives different figures"; fail=1; }
# exp: the software path rounds x*log2(e) before splitting it, so it parts from the x87 path almost
# everywhere on this range; the builds never part.
differ() {  # differ <row> <column row>: the count in the tsv above
  awk -F'\t' -v row="$1" -v col="differs from $2" \
    'NR == 1 { for (i = 1; i <= NF; ++i) if ($i == col) c = i } $1 == row { print $c }' <<<"$out1"
}
(( $(differ "stk x87" "stk soft") > 250 && $(differ "stk x87" "reg x87") == 0 && $(differ "stk soft" "reg soft") == 0 )) ||
  { echo "FAIL: exp over [-700, 700]: wanted the paths to differ in most draws, the builds in none:"; echo "$out1"; fail=1; }
# The table is filled both ways: each pair's count stands in both rows.
for pair in "stk x87:stk soft" "stk x87:reg soft" "reg x87:stk soft" "stk soft:reg x87"; do
  a="${pair%%:*}" b="${pair#*:}"
  [[ "$(differ "$a" "$b")" == "$(differ "$b" "$a")" ]] ||
    { echo "FAIL: exp over [-700, 700]: $a against $b is not $b against $a:"; echo "$out1"; fail=1; }
done

if [[ $mpfr == 1 ]]; then
  case_ 0 "correctly rounded (MPFR, 200 bits): 0x3FEAED548F090CEE  0.8414709848078965" sin 1
  case_ 0 "stk x87   0x3FEAED548F090CEE  0.8414709848078965  0.016" sin 1
  case_ 0 "wrong class" sin 1e22
  case_ 0 "0.46, 0.355" IF@CDEXP 1,2
  case_ 0 "MPFR's digits (half away from zero): 13 decpt 0" ecvt 0.125 2
  case_ 0 "yes" ecvt 0.125 2
  case_ 0 "correctly rounded (MPFR, 200 bits): 0x3FFD:AAAAAAAAAAAAAAAB" __FLDD 1 3
  case_ 0 '"exact": {"hex": "0x3EE4F8B588E368F1"' pow 10 -5 --format=json
  json '.mpfr == true and (.rows[0].ulps | type) == "number" and .rows[0].wrong_class == false' "$one" "one call with MPFR"
  json '(.rows[0].max_ulps | type) == "number" and (.rows[0].mean_ulps | type) == "number"' "$many" "a range with MPFR"
  json '.rows[1].ulps == null and .rows[1].wrong_class == true and .exact.decimal == -0.8522008497671888' \
    "$("$calc" --compare sin 1e22 --format=json)" "a wrong class"
  case_ 0 "exact	0x3EE4F8B588E368F1	1e-05" pow 10 -5 --format=tsv
  case_ 0 "max ulps" sin --range 0:7 --samples 200
  case_ 0 "error in ulps against x" sin --range 0:7 --samples 200
  # A NaN where a number is due is of the wrong class (the soft path's total loss of sin(1e22) answered
  # with a NaN by the handler; the exact value is -0.85), one call or over a range. The wrong-class
  # samples are counted and kept out of the largest error and where it occurs: the soft rows have none,
  # the x87 rows theirs; sqrt over negative numbers (the library's 0 against MPFR's NaN) has every draw
  # of the wrong class in the library's rows and none in the host's.
  case_ 0 "stk soft  0x7FF8000000000000  nan                  wrong class" --handler=accept:nan sin 1e22
  case_ 0 "reg soft  0x7FF8000000000000  nan                  wrong class" --handler=accept:nan sin 1e22
  range_tsv() { "$calc" --compare "$@" --format=tsv; }
  cell() {  # cell <row> <column> <tsv>
    awk -F'\t' -v row="$1" -v col="$2" 'NR == 1 { for (i = 1; i <= NF; ++i) if ($i == col) c = i } $1 == row { print $c }' <<<"$3"
  }
  t="$(range_tsv --handler=accept:nan sin --range 1e22:1e23 --samples 30)"
  for row in "stk soft" "reg soft"; do
    [[ "$(cell "$row" "wrong class" "$t")/$(cell "$row" "max ulps" "$t")/$(cell "$row" at "$t")" == "30/-/-" ]] ||
      { echo "FAIL: sin over [1e22, 1e23] with NaN answers: $row wanted 30 of the wrong class, no largest error:"; echo "$t"; fail=1; }
  done
  [[ "$(cell "stk x87" "wrong class" "$t")" == 0 && "$(cell "stk x87" "max ulps" "$t")" != - ]] ||
    { echo "FAIL: sin over [1e22, 1e23]: the x87 rows wanted their largest error, none of the wrong class:"; echo "$t"; fail=1; }
  t="$(range_tsv sqrt --range -2:-1 --samples 20)"
  [[ "$(cell "stk x87" "wrong class" "$t")/$(cell "stk x87" "max ulps" "$t")/$(cell "stk x87" at "$t")" == "20/-/-" &&
     "$(cell host "wrong class" "$t")/$(cell host "max ulps" "$t")" == "0/0" ]] ||
    { echo "FAIL: sqrt over [-2, -1]: wanted every draw of the wrong class in stk x87, none in host:"; echo "$t"; fail=1; }
  svg="$(mktemp --suffix=.svg)"
  case_ 0 "plot written to $svg" exp --range -700:700 --samples 200 --plot "$svg"
  grep -q '^<svg ' "$svg" && grep -q 'stk soft' "$svg" || { echo "FAIL: --plot did not write the SVG"; fail=1; }
  rm -f "$svg"
  # Rows with the same result in every draw are one series named after all of them, in the text plot
  # and in the SVG's legend (which names a series alone too); the wrong-class marks are in the legend;
  # the title carries the fixed argument and says what the error axis is (not "log scale": it is near
  # linear below one ulp).
  case_ 0 "* stk x87 = reg x87" exp --range -700:700 --samples 200
  case_ 0 ", o stk soft = reg soft" exp --range -700:700 --samples 200
  case_ 0 "* stk x87 = stk soft = reg x87 = reg soft = host," pow 2 --range 0:10 --samples 50
  "$calc" --compare pow 2 --range 0:10 --samples 50 --plot "$svg" >/dev/null
  grep -q '>stk x87 = stk soft = reg x87 = reg soft = host</text>' "$svg" && grep -q '>pow(x, 2): error in ulps' "$svg" &&
    ! grep -q 'log scale' "$svg" && ! grep -q 'wrong class' "$svg" ||
    { echo "FAIL: --plot of pow(x, 2): wanted the rows in one legend entry, the call and no log scale in the title"; fail=1; }
  "$calc" --compare sqrt --range -1:1 --samples 50 --plot "$svg" >/dev/null
  grep -q '>stk x87 = stk soft = reg x87 = reg soft</text>' "$svg" && grep -q '>host</text>' "$svg" &&
    grep -q '>wrong class (the marks along the top)</text>' "$svg" ||
    { echo "FAIL: --plot of sqrt over [-1, 1]: wanted two legend entries and the wrong class"; fail=1; }
  rm -f "$svg"
  # No plot without an error to draw: refused before the run, no file written.
  refused "--plot draws the error in ulps, and MPFR has no reference for __log87_err" __log87_err 0 --range 1:2 --plot "$svg"
  [[ ! -e $svg ]] || { echo "FAIL: a refused --plot wrote $svg"; rm -f "$svg"; fail=1; }
else
  svg="$(mktemp -u --suffix=.svg)"
  refused "--plot draws the error in ulps, which needs MPFR: this numcalc is built without it" exp --range 0:1 --plot "$svg"
  [[ ! -e $svg ]] || { echo "FAIL: a refused --plot wrote $svg"; rm -f "$svg"; fail=1; }
  case_ 0 "the error column needs MPFR: this numcalc is built without it" sin 1
  case_ 0 "the error columns need MPFR: this numcalc is built without it" sin --range 0:7 --samples 20
  case_ 0 '"mpfr": false' sin 1 --format=json
  json '.mpfr == false and .rows[0].ulps == null and .rows[0].wrong_class == null and .exact == null' "$one" "without MPFR"
  absent "ulps" sin 1
fi

# Refusals
refused "--compare needs an export" --format=tsv
refused "unknown export 'nosuch'" nosuch 1
refused "--compare does not take _FDClass: int(double)" _FDClass 1
refused "sin takes 1 argument: double(double)" sin
refused "sin takes 1 argument: double(double)" sin 1 2
refused "unknown option '--frob' for --compare" sin 1 --frob
refused "--format takes text, tsv or json, not 'xml'" sin 1 --format=xml
refused "--range takes LO:HI, not '3'" sin --range 3
refused "--range takes finite LO < HI, not '2:1'" sin --range 2:1
refused "--samples takes 1 to 10000000, not '0'" sin --range 0:1 --samples 0
refused "--plot needs --range" sin 1 --plot x.svg
refused "--wide is for the narrow text entries; sin has no wide form" sin 1 --wide
refused "--handler takes print, accept or accept:VALUE, not 'maybe'" sin 1 --handler=maybe
refused "option --range needs a value" sin --range
refused "--range takes the place of a real argument; IF@CDEXP has none" IF@CDEXP --range 0:1
refused "--range compares numeric results; ecvt gives digits" ecvt --range 0:1 3
refused "--range takes the place of a real argument; strtod has none" strtod --range 0:1
refused "not a number: 'abc'" sin abc
exit $fail
