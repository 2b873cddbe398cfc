#!/usr/bin/env bash
# The ZIP package as a user gets it: made with cpack into a scratch folder, unpacked; its file list; a
# mingw C client compiled against its include/ and lib/ (the import libraries), and one linked with an
# import library made from the module-definition file alone (dlltool -d, what an MSVC user does with
# lib /def), both builds, run under Wine with the package's bin/ on WINEPATH; numcalc.exe from bin/; the
# conformance checker from bin/ on the package's DLLs; the debug ZIP beside it (gdb reads each binary's
# debug information through its .gnu_debuglink).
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

# The documents at the top and the HTML manual: a page for every manual page of the package, the index
# leading to each, every link of every page to a file that is there, the Win32 header's own names listed.
for f in README.md LICENSE share/doc/numerics/html/index.html; do
  [[ -f "$root/$f" ]] || bad "the package lacks $f"
done
html="$root/share/doc/numerics/html"
for page in "$root"/share/man/man3/*.3 "$root"/share/man/man1/*.1; do
  [[ -f "$page" ]] || continue
  base="$(basename "$page")"
  [[ -f "$html/$base.html" ]] || { bad "no HTML page for $base"; continue; }
  if grep -q '^\.so ' "$page"; then  # a name leading to a family page: listed by name
    grep -q -F "<code>${base%.*}</code>" "$html/index.html" || bad "index.html does not list ${base%.*}"
  else
    grep -q -F "href=\"$base.html\"" "$html/index.html" || bad "index.html does not lead to $base.html"
  fi
done
while read -r target; do
  [[ -f "$html/$target" ]] || bad "an HTML page links to $target, which the package lacks"
done < <(grep -oh 'href="[^"#:]*"' "$html"/*.html | sed 's/^href="//; s/"$//' | sort -u)
for n in numerics_strtod numerics_fabs numerics_matherr numerics__matherr numerics__status87 numerics__clear87; do
  grep -q "<code>$n</code>" "$html/index.html" || bad "index.html does not list $n"
done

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
# MSVC-ABI clients through the package's lib/*.lib (clang for i686-pc-windows-msvc, lld-link /safeseh):
# tests/win32/msvc_client.c with numerics.h in MSVC mode against numerics_stk.lib, and one against
# numerics_reg.lib calling what an MSVC client can call there (the intrinsics, the reg build's data).
if command -v lld-link >/dev/null && command -v llvm-dlltool >/dev/null; then
  msvc=(clang --driver-mode=cl --target=i686-pc-windows-msvc /nologo /c /O2 /W4 /WX /GS- /clang:-ffreestanding)
  llvm-dlltool -m i386 -d "$source/tests/win32/msvcrt_subset.def" -l "$work/msvcrt_subset.lib"
  "${msvc[@]}" /DNUMERICS_MSVC_HEADER /DNUMERICS_SUPPORT "/I$root/include" "/Tc$source/tests/win32/msvc_client.c" \
    "/Fo$work/msvc_stk.obj"
  lld-link /nologo /safeseh /subsystem:console /entry:Start /nodefaultlib "/out:$work/msvc_stk.exe" "$work/msvc_stk.obj" \
    "$root/lib/numerics_stk.lib" "$root/lib/cruntime_stk.lib" "$work/msvcrt_subset.lib" || bad "lld-link /safeseh refused the package's numerics_stk.lib"
  got="$(cd "$work" && run "$work/msvc_stk.exe")"
  [[ "$got" == *"all checks passed"* && "$got" != *FAIL* ]] || bad "the MSVC-ABI client of the package's numerics_stk.lib printed: $got"
  cat > "$work/msvc_reg.c" <<'C'
__declspec(dllimport) int __cdecl printf(const char *, ...);
__declspec(dllimport) void __cdecl exit(int);
__declspec(dllimport) double __cdecl IF_DSQRT(double);   /* IF@DSQRT of numerics_reg.dll */
__declspec(dllimport) const double ___d_infinity;
int _fltused;
void __cdecl Start(void) {
  __asm__ volatile("fninit");
  int ok = IF_DSQRT(6.25) == 2.5 && ___d_infinity > 1e308;
  printf(ok ? "reg checks passed\n" : "FAIL reg\n");
  exit(!ok);
}
C
  "${msvc[@]}" "/Tc$work/msvc_reg.c" "/Fo$work/msvc_reg.obj"
  lld-link /nologo /safeseh /subsystem:console /entry:Start /nodefaultlib "/out:$work/msvc_reg.exe" "$work/msvc_reg.obj" \
    "$root/lib/numerics_reg.lib" "$work/msvcrt_subset.lib" || bad "lld-link /safeseh refused the package's numerics_reg.lib"
  got="$(cd "$work" && run "$work/msvc_reg.exe")"
  [[ "$got" == "reg checks passed" ]] || bad "the MSVC-ABI client of the package's numerics_reg.lib printed: $got"
else
  bad "lld-link or llvm-dlltool missing (scripts/install-deps)"
fi

# The debug ZIP, unpacked over the package: each binary's .debug beside it, found by gdb through the
# stripped binary's .gnu_debuglink (a function's source line), and the version resources kept by the strip.
debug_zip=("$work"/out/numerics-*-win32-debug.zip)
if [[ ! -f "${debug_zip[0]}" ]]; then
  bad "no debug ZIP made"
else
  (cd "$work" && unzip -q -o "${debug_zip[0]}")
  for f in numerics_stk.dll:nm_sqrt numerics_reg.dll:nm_sqrt cruntime_stk.dll:__CVTBuffer \
           cruntime_reg.dll:__CVTBuffer numcalc.exe:main librarian.exe:main \
           numerics-conformance.exe:main; do
    file="${f%%:*}" fn="${f#*:}"
    [[ -f "$root/bin/$file" ]] || continue
    [[ -f "$root/bin/$file.debug" ]] || { bad "the debug ZIP lacks bin/$file.debug"; continue; }
    "$mingw-objdump" -h "$root/bin/$file" | grep -q '\.debug_info' && bad "bin/$file is not stripped"
    line="$(gdb -nx -batch -ex "file $root/bin/$file" -ex "info line $fn" 2>&1)"
    [[ "$line" =~ Line\ [0-9]+\ of\ \".*\.cpp\" ]] || bad "gdb finds no source line of $fn in bin/$file: $line"
  done
fi
got="$(cd "$root/bin" && "$source/scripts/wine-run" "$build/bin/win32_version_info.exe" *.dll *.exe | tr -d '\r')"
[[ "$got" == *"all checks passed"* ]] || bad "the package's binaries' version resources: $got"
# The README's mingw compile lines as written, with NUM the package's top folder, on a client whose
# pow(0, -1) must reach the DLL: the report line and EDOM (33) from each program.
cat > "$work/app.c" <<'C'
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include "numerics.h"
int main(void) {
  errno = 0;
  double r = NUMERICS_C(pow)(0.0, -1.0);
  printf("pow(0, -1) = %g, errno %d\n", r, errno);
  return 0;
}
C
cat > "$work/app.cpp" <<'C'
#include <cerrno>
#include <cmath>
#include <cstdio>
#include "numerics.h"
int main() {
  errno = 0;
  double r = pow(0.0, -1.0);
  std::printf("pow(0, -1) = %g, errno %d\n", r, errno);
  return 0;
}
C
mapfile -t readme < <(sed -n '/^Using the DLLs from a mingw-w64/,/^```$/p' "$source/README.md" | sed -n '/^```sh$/,/^```$/p' | grep -v '^```')
[[ ${#readme[@]} -ge 3 ]] || bad "no mingw compile lines found in README.md's Windows section"
n=0 NUM="$root"
for line in "${readme[@]}"; do
  line="${line%%#*}"
  if [[ "$line" == export\ * ]]; then eval "$line"; continue; fi
  n=$((n + 1))
  line="${line/-o app.exe/-o readme_$n.exe}"
  if ! (cd "$work" && eval "$line"); then bad "README line failed: $line"; continue; fi
  got="$(cd "$work" && run "$work/readme_$n.exe" 2>&1)"
  [[ "$got" == *"Domain error in pow"* && "$got" == *"errno 33"* ]] || bad "README line '$line' made a program that printed: $got"
done
got="$("$source/scripts/wine-run" "$root/bin/numcalc.exe" sqrt -1 2>&1 | tr -d '\r')"
[[ "$got" == *"Domain error in sqrt"*"errno: EDOM"* ]] || bad "the package's numcalc.exe sqrt -1 printed: $got"
# The conformance checker from bin/, with the vectors the package holds beside it, on the package's DLLs.
got="$("$source/scripts/wine-run" "$root/bin/numerics-conformance.exe" "$(winepath -w "$root/bin" 2>/dev/null)" 2>&1 | tr -d '\r')"
[[ "$got" == *"; all agree ("* ]] || bad "the package's numerics-conformance.exe on its bin/ printed: $(tail -3 <<<"$got")"
[[ $fail == 0 ]] && echo "package checks passed"
exit $fail
