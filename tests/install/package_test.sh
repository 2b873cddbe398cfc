#!/usr/bin/env bash
# The Debian packages and the install layouts, from a library-only build of its own (<build dir>/package):
#  - configured for /usr with the multiarch library folder: a DESTDIR staging install, the packages made
#    from it (cpack), their fields, dependencies and file lists (dpkg-deb), lintian with no errors, and
#    clients built against the packages unpacked into a temporary root (tests/install/clients.sh);
#  - configured for the other library folder of the target (lib32 for i386, lib64 for x86_64): clients
#    against a prefix install.
#   package_test.sh <build dir> <x86_64|i386> <C compiler> <C++ compiler> [compiler flags...]
set -euo pipefail
build="$1" arch="$2" c_compiler="$3" cxx_compiler="$4"; shift 4
source "$(dirname "$0")/clients.sh"
tree="$build/package"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if [ "$arch" = i386 ]; then triplet=i386-linux-gnu debarch=i386 suffix=-i386 other=lib32
else triplet=x86_64-linux-gnu debarch=amd64 suffix="" other=lib64; fi
calc="numcalc$suffix" tools="numerics-tools$suffix" lib="usr/lib/$triplet"

configure() {  # configure <prefix> <libdir> <Debian docs ON|OFF> <pkg-config rpath ON|OFF>
  cmake -S "$source_dir" -B "$tree" -G Ninja -DNUMERICS_ARCH="$arch" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER="$c_compiler" -DCMAKE_CXX_COMPILER="$cxx_compiler" -DBUILD_TESTING=OFF \
    -DCMAKE_INSTALL_PREFIX:PATH="$1" -DCMAKE_INSTALL_LIBDIR:PATH="$2" -DNUMERICS_DEBIAN_DOCS="$3" \
    -DNUMERICS_PKGCONFIG_RPATH="$4" >/dev/null
  cmake --build "$tree" -j "${NUMERICS_PACKAGE_JOBS:-2}" >/dev/null
}
files() { sed 's|^\./||' | grep -v -e '/$' -e '^$' | sort; }

configure /usr "lib/$triplet" ON OFF
DESTDIR="$work/stage" cmake --install "$tree" >/dev/null
staged="$(cd "$work/stage" && find . ! -type d | files)"
rm -rf "$tree/packages"
(cd "$tree" && cpack -G DEB >/dev/null)
version="$(sed -n 's/^#define NUMERICS_VERSION_STRING "\(.*\)"/\1/p' "$tree/generated/include/numerics_version.h")-1"

# What each package holds (shell patterns) and depends on (extended regular expression).
declare -A holds depends multiarch
holds[libnumerics1]="$lib/lib{numerics,cruntime}_{stk,reg}.so.1 $lib/lib{numerics,cruntime}_{stk,reg}.so.1.*"
depends[libnumerics1]='^libc6 \(>= [0-9.]+\)$'
multiarch[libnumerics1]=same
holds[libnumerics-dev]="usr/include/numerics{,_types,_exports,_version}.h $lib/lib{numerics,cruntime}_{stk,reg}.so
  $lib/pkgconfig/numerics_{stk,reg}.pc $lib/cmake/numerics/numerics{Config,ConfigVersion,Targets,Targets-relwithdebinfo}.cmake
  usr/share/doc/numerics/{README.md,CHANGELOG.md,LICENSE} usr/share/doc/numerics/docs/* usr/share/man/man3/*.3.gz"
depends[libnumerics-dev]="^libnumerics1 \\(= $version\\)\$"
multiarch[libnumerics-dev]=same
holds[$tools]="usr/bin/$calc usr/share/man/man1/$calc.1.gz"
depends[$tools]="^libnumerics1 \\(= $version\\), libc6 \\(>= [0-9.]+\\), libgcc-s1 \\(>= [0-9.]+\\), libstdc\\+\\+6 \\(>= [0-9.]+\\)\$"
multiarch[$tools]=no

packaged=""
for p in libnumerics1 libnumerics-dev "$tools"; do
  deb="$tree/packages/${p}_${version}_${debarch}.deb"
  [ -f "$deb" ] || { echo "FAIL: no package $deb"; fail=1; continue; }
  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Architecture)" = "$debarch" ] || { echo "FAIL: $p: Architecture $(field Architecture)"; fail=1; }
  [ "$(field Multi-Arch)" = "${multiarch[$p]}" ] || { echo "FAIL: $p: Multi-Arch '$(field Multi-Arch)'"; fail=1; }
  grep -Eq "${depends[$p]}" <<<"$(field Depends)" || { echo "FAIL: $p: Depends $(field Depends)"; fail=1; }
  eval "patterns=(${holds[$p]} usr/share/doc/$p/copyright usr/share/doc/$p/changelog.Debian.gz)"
  list="$(dpkg-deb -c "$deb" | awk '{print $6}' | files)"
  while read -r f; do
    ok=""; for pat in "${patterns[@]}"; do [[ "$f" == $pat ]] && ok=1 && break; done
    [ -n "$ok" ] || { echo "FAIL: $p holds $f"; fail=1; }
  done <<<"$list"
  for pat in "${patterns[@]}"; do
    [[ "$pat" == *'*'* ]] || grep -qxF "$pat" <<<"$list" || { echo "FAIL: $p lacks $pat"; fail=1; }
  done
  packaged+="$list"$'\n'
  dpkg-deb -x "$deb" "$work/root"
  [ "$p" = libnumerics-dev ] || dpkg-deb -x "$deb" "$work/runtime"
done
# The calculator runs from the runtime and tools packages alone (no development links).
env -u LD_LIBRARY_PATH "$work/runtime/usr/bin/$calc" __math1err 0x2043 -1 2>/dev/null | grep -q "errno: EDOM" \
  || { echo "FAIL: $calc from the runtime and tools packages"; fail=1; }
packaged="$(files <<<"$packaged")"
[ "$packaged" = "$staged" ] || { echo "FAIL: the packages do not hold what the install does:";
  diff <(echo "$packaged") <(echo "$staged") || true; fail=1; }
[ $fail = 0 ] && echo "ok: package fields, dependencies and file lists"
if lintian --fail-on error "$tree"/packages/*.deb >"$work/lintian" 2>&1; then echo "ok: lintian"
else echo "FAIL: lintian"; cat "$work/lintian"; fail=1; fi

check_clients "$work/root/usr" "lib/$triplet" "$calc" "$@"
if pkg-config --libs numerics_stk | grep -q rpath; then echo "FAIL: Libs carries a run path"; fail=1; fi

# The other library folder, with the run path in Libs asked for: a client runs without a library path.
configure /opt/numerics $other OFF ON
cmake --install "$tree" --prefix "$work/$other" >/dev/null
check_clients "$work/$other" $other "$calc" "$@"
cc "$@" "$source_dir/examples/example.c" $(pkg-config --cflags --libs numerics_stk) -o "$work/rpath"
env -u LD_LIBRARY_PATH "$work/rpath" | diff -q "$source_dir/examples/expected.txt" - >/dev/null \
  || { echo "FAIL: NUMERICS_PKGCONFIG_RPATH: the client does not run without a library path"; fail=1; }
exit $fail
