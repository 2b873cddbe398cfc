#!/usr/bin/env bash
# The ZIP package as a user gets it: made with cpack into a scratch folder, unpacked; its file list; a
# mingw C client compiled against its include/ and lib/ (the import libraries), and one linked with an
# import library made from the module-definition file alone (dlltool -d, what an MSVC user does with
# lib /def), both builds, run under Wine with the package's bin/ on WINEPATH; numcalc.exe from bin/; the
# conformance checker from bin/ on the package's DLLs.
# package_test.sh <build folder> <source folder> <mingw prefix>
set -euo pipefail
build="$1" source="$2" mingw="$3"
work="$(mktemp -d "$build/package-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

cpack -G ZIP -B "$work/out" --config "$build/CPackConfig.cmake" >/dev/null
zip=("$work"/out/numerics-*-win32.zip)
[[ -f "${zip[0]}" ]] || { echo "FAIL: no ZIP made"; exit 1; }
(cd "$work" && unzip -q "${zip[0]}")
top=("$work"/numerics-*-win32)
root="${top[0]}"
for f in bin/numerics_stk.dll bin/numerics_reg.dll bin/cruntime_stk.dll bin/cruntime_reg.dll bin/numcalc.exe \
         bin/numerics-conformance.exe share/numerics/conformance/frame.vec.gz \
         lib/libnumerics_stk.dll.a lib/libnumerics_reg.dll.a lib/numerics_stk.def lib/numerics_reg.def \
         lib/numerics_stk.lib lib/numerics_reg.lib lib/cruntime_stk.lib lib/cruntime_reg.lib \
         include/numerics.h include/numerics_types.h include/numerics_exports.h include/numerics_version.h \
         share/doc/numerics/README.md share/doc/numerics/LICENSE; do
  [[ -f "$root/$f" ]] || bad "the package lacks $f"
done
if [[ -f "$source/platform/win32.cpp" && ! -f "$root/bin/librarian.exe" ]]; then bad "the package lacks bin/librarian.exe"; fi

cat > "$work/client.c" <<'C'
#include <stdio.h>
#include <string.h>
#include "numerics.h"
static unsigned long long Bits(double x) { unsigned long long b; memcpy(&b, &x, sizeof b); return b; }
int main(void) {
  char *end;
  printf("%016llx %016llx %016llx\n", Bits(NUMERICS_C(sqrt)(2.0)), Bits(IF_DSIN(0.5)),
         Bits(numerics_strtod("0.1", &end)));
  return 0;
}
C
want="3ff6a09e667f3bcd 3fdeaee8744b05f0 3fb999999999999a"
run() {  # run <exe>: its output under Wine with the package's bin/ on the DLL search path
  WINEPATH="$(winepath -w "$root/bin" 2>/dev/null)" "$source/scripts/wine-run" "$1" | tr -d '\r'
}
for build_name in stk reg; do
  flags=(-fno-builtin -I"$root/include")
  [[ $build_name == reg ]] && flags+=(-DNUMERICS_REG)
  "$mingw-gcc-posix" "${flags[@]}" "$work/client.c" -L"$root/lib" -lnumerics_$build_name -o "$work/client_$build_name.exe"
  got="$(run "$work/client_$build_name.exe")"
  [[ "$got" == "$want" ]] || bad "$build_name client through lib/libnumerics_$build_name.dll.a printed '$got', wanted '$want'"
  "$mingw-dlltool" -d "$root/lib/numerics_$build_name.def" -l "$work/numerics_$build_name.lib"
  "$mingw-gcc-posix" "${flags[@]}" "$work/client.c" "$work/numerics_$build_name.lib" -o "$work/client_def_$build_name.exe"
  got="$(run "$work/client_def_$build_name.exe")"
  [[ "$got" == "$want" ]] || bad "$build_name client through an import library made from numerics_$build_name.def printed '$got', wanted '$want'"
done
got="$("$source/scripts/wine-run" "$root/bin/numcalc.exe" sqrt -1 2>&1 | tr -d '\r')"
[[ "$got" == *"Domain error in sqrt"*"errno: EDOM"* ]] || bad "the package's numcalc.exe sqrt -1 printed: $got"
# The conformance checker from bin/, with the vectors the package holds beside it, on the package's DLLs.
got="$("$source/scripts/wine-run" "$root/bin/numerics-conformance.exe" "$(winepath -w "$root/bin" 2>/dev/null)" 2>&1 | tr -d '\r')"
[[ "$got" == *"; all agree ("* ]] || bad "the package's numerics-conformance.exe on its bin/ printed: $(tail -3 <<<"$got")"
[[ $fail == 0 ]] && echo "package checks passed"
exit $fail
