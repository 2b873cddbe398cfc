#!/usr/bin/env bash
# The Debian packages and the install layouts, from a library-only build of its own (<build dir>/package):
#  - configured for /usr with the multiarch library folder and the static libraries: a DESTDIR staging
#    install, the packages made from it (cpack), their fields, dependencies and file lists (dpkg-deb), the
#    -dbgsym packages, the hardening of the binaries, lintian -I --pedantic with no tag but
#    initial-upload-closes-no-bugs, each NEEDED library's package in Depends, the README's uninstall
#    lines in a clean root, and clients built against the packages unpacked into a temporary root
#    (tests/install/clients.sh, with PKG_CONFIG_SYSROOT_DIR);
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
    -DNUMERICS_PKGCONFIG_RPATH="$4" -DNUMERICS_BUILD_STATIC=ON -DNUMERICS_DEBIAN_BUILDFLAGS=ON >/dev/null
  cmake --build "$tree" -j "${NUMERICS_PACKAGE_JOBS:-2}" >/dev/null
}
files() { sed 's|^\./||' | grep -v -e '/$' -e '^$' | sort; }

configure /usr "lib/$triplet" ON OFF
DESTDIR="$work/stage" cmake --install "$tree" >/dev/null
staged="$(cd "$work/stage" && find . ! -type d | files)"
rm -rf "$tree/packages"
(cd "$tree" && cpack -G DEB >/dev/null)
version="$(sed -n 's/^#define NUMERICS_VERSION_STRING "\(.*\)"/\1/p' "$tree/generated/include/numerics_version.h")-1"

# What each package holds (shell patterns) and depends on (extended regular expression), its
# architecture and Multi-Arch field. One package per shared library, named after its SONAME.
declare -A holds depends multiarch architecture
v="\\(= $version\\)"
libraries=(numerics_stk numerics_reg cruntime_stk cruntime_reg)
exact=""
for l in "${libraries[@]}"; do
  p="lib${l//_/-}1"
  holds[$p]="$lib/lib$l.so.1 $lib/lib$l.so.1.*"
  depends[$p]='^libc6 \(>= [0-9.]+\)$'
  [[ $l == numerics_* ]] && depends[$p]="^libcruntime-${l#numerics_}1 $v, libc6 \\(>= [0-9.]+\\)\$"
  multiarch[$p]=same architecture[$p]=$debarch
  exact+="${exact:+, }$p $v"
done
holds[libnumerics-dev]="usr/include/numerics{,_types,_exports,_version}.h $lib/lib{numerics,cruntime}_{stk,reg}.{so,a}
  $lib/pkgconfig/numerics_{stk,reg}.pc $lib/cmake/numerics/numerics{Config,ConfigVersion,Targets,Targets-relwithdebinfo}.cmake
  usr/share/man/man3/*.3.gz"
depends[libnumerics-dev]="^$exact\$"
multiarch[libnumerics-dev]=same architecture[libnumerics-dev]=$debarch
holds[numerics-doc]="usr/share/doc/numerics/{README.md,CHANGELOG.md} usr/share/doc/numerics/docs/*"
depends[numerics-doc]='^$'
multiarch[numerics-doc]=no architecture[numerics-doc]=all
holds[$tools]="usr/bin/$calc usr/share/man/man1/$calc.1.gz usr/bin/numerics-conformance$suffix
  usr/share/man/man1/numerics-conformance$suffix.1.gz usr/share/numerics/conformance$suffix/*.vec.gz"
holds[$tools]+=" usr/share/lintian/overrides/$tools"
# numcalc loads the libraries at run time (no NEEDED entry); the rest comes from its NEEDED entries.
depends[$tools]="^libnumerics-stk1 $v, libnumerics-reg1 $v, libc6 \\(>= [0-9.]+\\), libgcc-s1 \\(>= [0-9.]+\\), libmpfr6 \\(>= [0-9.]+\\), libstdc\\+\\+6 \\(>= [0-9.]+\\)\$"
multiarch[$tools]=no architecture[$tools]=$debarch
packages=(libnumerics-{stk,reg}1 libcruntime-{stk,reg}1 libnumerics-dev numerics-doc "$tools")

packaged=""
for p in "${packages[@]}"; do
  deb="$tree/packages/${p}_${version}_${architecture[$p]}.deb"
  [ -f "$deb" ] || { echo "FAIL: no package $deb"; fail=1; continue; }
  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Architecture)" = "${architecture[$p]}" ] || { echo "FAIL: $p: Architecture $(field Architecture)"; fail=1; }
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
  # The SSE2 note in every i386 description of binaries.
  if [ "$arch" = i386 ] && [ "$p" != numerics-doc ] && ! grep -q "needs a processor with SSE2" <<<"$(field Description)"; then
    echo "FAIL: $p: the i386 description does not say that SSE2 is needed"; fail=1
  fi
done
# Every library a packaged binary needs (its NEEDED entries) is in the package's Depends: this build's
# own libraries by their packages, the system's by the package dpkg says holds them.
for p in "${packages[@]}"; do
  deb="$tree/packages/${p}_${version}_${architecture[$p]}.deb"
  [ -f "$deb" ] || continue
  declared=" $(dpkg-deb -f "$deb" Depends | sed -e 's/([^)]*)//g' -e 's/[,|]/ /g' | xargs) "
  rm -rf "$work/needed" && dpkg-deb -x "$deb" "$work/needed"
  while read -r f; do
    file -b "$f" | grep -q '^ELF .* dynamically linked' || continue
    for soname in $(readelf -dW "$f" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
      if [[ $soname =~ ^lib((numerics|cruntime)_(stk|reg))\.so\.([0-9]+)$ ]]; then
        needed_by="lib${BASH_REMATCH[2]}-${BASH_REMATCH[3]}${BASH_REMATCH[4]}"
      else
        needed_by=""
        for d in /lib/$triplet /usr/lib/$triplet /lib /usr/lib; do
          needed_by="$(dpkg -S "$d/$soname" 2>/dev/null | sed -n '1s/[:,].*//p')" && [ -n "$needed_by" ] && break
        done
      fi
      if [ -z "$needed_by" ]; then
        echo "FAIL: $p: ${f#$work/needed/} needs $soname, which no package holds"; fail=1
      elif [[ "$declared" != *" $needed_by "* ]]; then
        echo "FAIL: $p: ${f#$work/needed/} needs $soname ($needed_by), which Depends lacks:$declared"; fail=1
      fi
    done
  done < <(find "$work/needed" -type f)
done

# The calculator runs from the runtime and tools packages alone (no development links). The libraries
# carry no run path: the library path stands in for the system's library folder.
LD_LIBRARY_PATH="$work/runtime/$lib" "$work/runtime/usr/bin/$calc" __math1err 0x2043 -1 2>/dev/null | grep -q "errno: EDOM" \
  || { echo "FAIL: $calc from the runtime and tools packages"; fail=1; }
# The conformance checker, as a user runs it: from the runtime and tools packages, on their library
# folder, with the vectors the tools package installed beside it.
"$work/runtime/usr/bin/numerics-conformance$suffix" "$work/runtime/$lib" >"$work/conformance" 2>&1 \
  || { echo "FAIL: numerics-conformance$suffix on the packages' libraries:"; tail -5 "$work/conformance"; fail=1; }
packaged="$(files <<<"$packaged")"
[ "$packaged" = "$staged" ] || { echo "FAIL: the packages do not hold what the install does:";
  diff <(echo "$packaged") <(echo "$staged") || true; fail=1; }

# Hardening (dpkg-buildflags with all features): every compile had the stack protector and
# _FORTIFY_SOURCE; every packaged binary is linked with RELRO and BIND_NOW, carries no run path, and has
# its debug information, by build ID, in its -dbgsym package.
if grep '"command"' "$tree/compile_commands.json" | grep -v -e '-fstack-protector-strong' -e '-D_FORTIFY_SOURCE=2' | grep -q .; then
  echo "FAIL: a compile without Debian's hardening flags"; fail=1
fi
for f in "$work/root/$lib"/lib*.so.1.* "$work/root/usr/bin/$calc" "$work/root/usr/bin/numerics-conformance$suffix"; do
  name="${f#$work/root/}"
  readelf -lW "$f" | grep -q GNU_RELRO || { echo "FAIL: $name: no RELRO"; fail=1; }
  readelf -dW "$f" | grep -Eq 'BIND_NOW|FLAGS.*NOW' || { echo "FAIL: $name: no BIND_NOW"; fail=1; }
  if readelf -dW "$f" | grep -Eq 'RUNPATH|RPATH'; then echo "FAIL: $name has a run path"; fail=1; fi
  id="$(readelf -nW "$f" | sed -n 's/.*Build ID: *//p')"
  p=""
  for d in "$tree"/packages/*-dbgsym_*.ddeb; do
    dpkg-deb -c "$d" >"$work/listing"
    grep -q "usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" "$work/listing" && p="$(dpkg-deb -f "$d" Package)"
  done
  if [[ "$p" != *-dbgsym ]]; then echo "FAIL: $name: no -dbgsym package holds build ID $id"; fail=1; continue; fi
  deb="$(echo "$tree"/packages/${p}_${version}_${debarch}.ddeb)"
  dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" >"$work/debug"
  readelf -SW "$work/debug" 2>/dev/null | grep -q '\.debug_info' || { echo "FAIL: $p: no debug information for $name"; fail=1; }
  base="${p%-dbgsym}"
  grep -Eq "^$base $v\$" <<<"$(dpkg-deb -f "$deb" Depends)" || { echo "FAIL: $p: Depends $(dpkg-deb -f "$deb" Depends)"; fail=1; }
  [ "$(dpkg-deb -f "$deb" Multi-Arch)" = "${multiarch[$base]}" ] || { echo "FAIL: $p: Multi-Arch"; fail=1; }
done
[ "$(ls "$tree"/packages/*.ddeb | wc -l)" = 5 ] || { echo "FAIL: not one -dbgsym package per package of binaries"; fail=1; }
[ $fail = 0 ] && echo "ok: package fields, dependencies, file lists, hardening, -dbgsym packages"
lintian -I --pedantic "$tree"/packages/*.deb "$tree"/packages/*.ddeb >"$work/lintian" 2>&1 || true
if grep -E '^[A-Z]: ' "$work/lintian" | grep -qv ': initial-upload-closes-no-bugs '; then
  echo "FAIL: lintian -I --pedantic"; cat "$work/lintian"; fail=1
else
  echo "ok: lintian -I --pedantic"
fi

# The README's uninstall lines (one per architecture, and the documentation's), run as written in a
# clean root (a dpkg database of its own: DPKG_ROOT) holding all, some or none of the packages: every
# line succeeds, the lines of this architecture and the documentation's remove what is installed of
# theirs, and the other architecture's line leaves this one's packages installed.
mapfile -t lines < <(grep '^dpkg --remove ' "$source_dir/README.md")
arch_line="$(grep -m1 "^dpkg --remove .*:$debarch " "$source_dir/README.md")"
doc_line="$(grep -m1 '^dpkg --remove numerics-doc$' "$source_dir/README.md")"
named="$(tr ' ' '\n' <<<"${arch_line#dpkg --remove } ${doc_line#dpkg --remove }" | grep . | sort)"
expected=""
for p in "${packages[@]}"; do
  if [ "${architecture[$p]}" = all ] || [ "$p" = "$tools" ]; then expected+="$p"$'\n'; else expected+="$p:$debarch"$'\n'; fi
done
[ "$named" = "$(sort <<<"${expected%$'\n'}")" ] || { echo "FAIL: the README's uninstall lines for $arch: $arch_line; $doc_line"; fail=1; }
root="$work/clean-root"
installed() { DPKG_ROOT="$root" dpkg-query -W -f='${db:Status-Abbrev} ${binary:Package}\n' 2>/dev/null | awk '$1 == "ii" {print $2}' | sort; }
# installed packages (none: an empty database)
for set in "all" "libnumerics-stk1 libcruntime-stk1 numerics-doc" "$tools libnumerics-stk1 libnumerics-reg1 libcruntime-stk1 libcruntime-reg1" ""; do
  rm -rf "$root" && mkdir -p "$root/var/lib/dpkg/"{info,updates,triggers} && touch "$root/var/lib/dpkg/"{status,available}
  [ "$arch" != i386 ] || DPKG_ROOT="$root" dpkg --add-architecture i386
  # (A dpkg that did not take DPKG_ROOT would run the lines on this system's own packages.)
  [ -z "$(DPKG_ROOT="$root" dpkg-query -W 2>/dev/null)" ] || { echo "FAIL: dpkg does not take DPKG_ROOT"; fail=1; break; }
  [ "$set" = all ] && set="${packages[*]}"
  debs=()
  for p in $set; do debs+=("$tree/packages/${p}_${version}_${architecture[$p]}.deb"); done
  [ ${#debs[@]} = 0 ] || DPKG_ROOT="$root" dpkg --force-depends --force-script-chrootless -i "${debs[@]}" >"$work/dpkg.log" 2>&1 \
    || { echo "FAIL: the packages do not install in a clean root:"; cat "$work/dpkg.log"; fail=1; continue; }
  for line in "${lines[@]}"; do
    before="$(installed)"
    mine=""; [ "$line" = "$arch_line" ] || [ "$line" = "$doc_line" ] && mine=1
    if ! DPKG_ROOT="$root" bash -c "$line" >"$work/dpkg.log" 2>&1; then
      echo "FAIL: '$line' with ${set:-nothing} installed:"; cat "$work/dpkg.log"; fail=1
    elif [ -z "$mine" ] && [ "$(installed)" != "$before" ]; then
      echo "FAIL: '$line' removes $arch packages"; fail=1
    fi
  done
  [ -z "$(installed)" ] || { echo "FAIL: the README's uninstall lines leave $(installed | xargs) installed (of ${set:-nothing})"; fail=1; }
  left="$(cd "$root" && find . ! -type d ! -path './var/lib/dpkg/*')"
  [ -z "$left" ] || { echo "FAIL: the README's uninstall lines leave files: $left"; fail=1; }
done
[ $fail = 0 ] && echo "ok: the README's uninstall lines in a clean root"

# The packaged pkg-config files name the system's prefix: pkg-config prints no system folder.
for b in stk reg; do
  grep -qx 'prefix=/usr' "$work/root/$lib/pkgconfig/numerics_$b.pc" || { echo "FAIL: numerics_$b.pc: not prefix=/usr"; fail=1; }
  flags="$(PKG_CONFIG_PATH="$work/root/$lib/pkgconfig" pkg-config --cflags --libs "numerics_$b")"
  if grep -Eq -- '-[IL]' <<<"$flags"; then echo "FAIL: pkg-config numerics_$b prints system folders: $flags"; fail=1; fi
done

export PKG_CONFIG_SYSROOT_DIR="$work/root" SYSTEM_LIBDIR="$work/root/$lib"
check_clients "$work/root/usr" "lib/$triplet" "$calc" "$@"
if pkg-config --libs numerics_stk | grep -q rpath; then echo "FAIL: Libs carries a run path"; fail=1; fi
unset PKG_CONFIG_SYSROOT_DIR SYSTEM_LIBDIR

# The other library folder, with the run path in Libs asked for: a client runs without a library path.
configure /opt/numerics $other OFF ON
cmake --install "$tree" --prefix "$work/$other" >/dev/null
check_clients "$work/$other" $other "$calc" "$@"
cc "$@" "$source_dir/examples/example.c" $(pkg-config --cflags --libs numerics_stk) -o "$work/rpath"
env -u LD_LIBRARY_PATH "$work/rpath" | diff -q "$source_dir/examples/expected.txt" - >/dev/null \
  || { echo "FAIL: NUMERICS_PKGCONFIG_RPATH: the client does not run without a library path"; fail=1; }
exit $fail
