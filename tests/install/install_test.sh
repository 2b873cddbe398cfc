#!/usr/bin/env bash
# Installs the configuration into a temporary prefix and builds the examples against it as a client
# would, with pkg-config and with find_package, for both builds and both languages; each must print
# examples/expected.txt.
#   install_test.sh <build dir> <source dir> <libdir> [compiler flags...]
set -euo pipefail
build="$1" source="$2" libdir="$3"; shift 3
flags="$*"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
fail=0
check() {  # check <what> <program>
  if ! "$2" | diff -u "$source/examples/expected.txt" - >/dev/null; then
    echo "FAIL: $1"; "$2" | diff -u "$source/examples/expected.txt" - || true; fail=1
  else
    echo "ok: $1"
  fi
}
for b in stk reg; do
  cc $flags -std=c11 -Wall -Werror -fno-builtin "$source/examples/example.c" $(pkg-config --cflags --libs "numerics_$b") -o "$prefix/c_$b"
  check "pkg-config, C, $b" "$prefix/c_$b"
  c++ $flags -std=c++17 -Wall -Werror -fno-builtin "$source/examples/example.cpp" $(pkg-config --cflags --libs "numerics_$b") -o "$prefix/cpp_$b"
  check "pkg-config, C++, $b" "$prefix/cpp_$b"
  cmake -S "$source/examples" -B "$prefix/cmake_$b" -DCMAKE_PREFIX_PATH="$prefix" -DNUMERICS_BUILD="$b" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
  cmake --build "$prefix/cmake_$b" >/dev/null
  check "find_package, C, $b" "$prefix/cmake_$b/example_c"
  check "find_package, C++, $b" "$prefix/cmake_$b/example_cpp"
done
# The installed version header agrees with the pkg-config files.
printf '#include <numerics_version.h>\n#include <stdio.h>\nint main(void) { printf("%%d.%%d.%%d %%s\\n", NUMERICS_VERSION_MAJOR, NUMERICS_VERSION_MINOR, NUMERICS_VERSION_PATCH, NUMERICS_VERSION_STRING); return 0; }\n' >"$prefix/version.c"
cc $flags $(pkg-config --cflags numerics_stk) "$prefix/version.c" -o "$prefix/version"
v="$(pkg-config --modversion numerics_stk)"
[ "$("$prefix/version")" = "$v $v" ] || { echo "FAIL: numerics_version.h says $("$prefix/version"), pkg-config $v"; fail=1; }
# The installed calculator finds the installed libraries.
"$prefix/bin/numcalc" __math1err 0x2043 -1 2>/dev/null | grep -q "errno: EDOM" || { echo "FAIL: installed numcalc"; fail=1; }
exit $fail
