#!/usr/bin/env bash
# A parent that embeds numerics (tests/subproject/parent, add_subdirectory) and also calls
# find_package(numerics) while an installed copy is in its CMAKE_PREFIX_PATH: after the add_subdirectory,
# find_package gives the embedded targets and the clients link the embedded libraries; before it, the
# configuration stops with a message naming the choice.
#   find_package_test.sh <numerics source> <work folder> <x86_64|i386> <C compiler> <C++ compiler>
set -euo pipefail
src="$1" work="$2" arch="$3" c_compiler="$4" cxx_compiler="$5"
here="$(cd "$(dirname "$0")" && pwd)"
fail=0
check() {  # check <what> <command...>
  local what="$1"; shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; fail=1; fi
}
rm -rf "$work"
mkdir -p "$work"
args=(-G Ninja -DCMAKE_C_COMPILER="$c_compiler" -DCMAKE_CXX_COMPILER="$cxx_compiler" -DEXAMPLES="$src/examples"
      -DEMBED=subdirectory -DNUMERICS_SOURCE="$src")
[ "$arch" != i386 ] || args+=(-DCMAKE_C_FLAGS=-m32 -DCMAKE_CXX_FLAGS=-m32)

# The installed copy: the libraries' install rules of an embedded build, into a prefix of its own.
cmake -S "$here/parent" -B "$work/installed" "${args[@]}" -DNUMERICS_INSTALL=ON >"$work/installed.log" 2>&1
cmake --build "$work/installed" -j "${NUMERICS_PARENT_JOBS:-2}" >>"$work/installed.log" 2>&1
cmake --install "$work/installed" --prefix "$work/prefix" >>"$work/installed.log" 2>&1
check "an installed copy to find" test -n "$(find "$work/prefix" -name numericsConfig.cmake)"

b="$work/after"
if cmake -S "$here/parent" -B "$b" "${args[@]}" -DFIND_PACKAGE=after -DCMAKE_PREFIX_PATH="$work/prefix" \
    >"$work/after.log" 2>&1 && cmake --build "$b" -j "${NUMERICS_PARENT_JOBS:-2}" >>"$work/after.log" 2>&1; then
  echo "ok: add_subdirectory, then find_package: configures and builds"
  check "the client runs" diff -u "$src/examples/expected.txt" <(env -u LD_LIBRARY_PATH "$b/client_c_stk" 2>&1)
  check "the client links the embedded library" \
    grep -q "$b/numerics/lib/libnumerics_stk.so.1" <(env -u LD_LIBRARY_PATH ldd "$b/client_c_stk")
  check "the installed copy's targets are not loaded" test -z "$(grep -rl "$work/prefix" "$b/build.ninja")"
else
  echo "FAIL: add_subdirectory, then find_package(numerics)"; tail -20 "$work/after.log"; fail=1
fi

if cmake -S "$here/parent" -B "$work/before" "${args[@]}" -DFIND_PACKAGE=before -DCMAKE_PREFIX_PATH="$work/prefix" \
    >"$work/before.log" 2>&1; then
  echo "FAIL: find_package, then add_subdirectory: configures (the installed copy linked, the embedded one built)"
  fail=1
else
  check "find_package, then add_subdirectory: a message naming the choice" \
    grep -q "either the installed package or the embedded sources" <(tr -s ' \n' ' ' <"$work/before.log")
fi
[ $fail = 0 ] && rm -rf "$work"
exit $fail
