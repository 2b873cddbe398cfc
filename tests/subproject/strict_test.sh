#!/usr/bin/env bash
# numerics inside parents with strict flags (tests/subproject/parent, add_subdirectory, the static
# libraries too): gcc and clang, each with -Wall -Wextra -Wpedantic -Werror in the parent's flags, as
# separate files and as unity builds with every file of a target in one unit (names unique across the
# library's files). Each parent builds, and its C and C++ clients of both builds print the examples'
# output.
#   strict_test.sh <numerics source> <work folder> <x86_64|i386>
set -euo pipefail
src="$1" work="$2" arch="$3"
here="$(cd "$(dirname "$0")" && pwd)"
fail=0
rm -rf "$work"
mkdir -p "$work"
flags="-Wall -Wextra -Wpedantic -Werror"
[ "$arch" != i386 ] || flags="-m32 $flags"

# compilers (C, C++)  unity build
cases=(
  "gcc g++          OFF"
  "clang clang++    OFF"
  "gcc g++          ON"
  "clang clang++    ON"
)
for row in "${cases[@]}"; do
  read -r cc cxx unity <<<"$row"
  name="$cc-unity-$unity" b="$work/$cc-unity-$unity"
  if ! cmake -S "$here/parent" -B "$b" -G Ninja -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
      -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_UNITY_BUILD="$unity" \
      -DCMAKE_UNITY_BUILD_BATCH_SIZE=0 -DEMBED=subdirectory -DNUMERICS_SOURCE="$src" \
      -DNUMERICS_BUILD_STATIC=ON -DEXAMPLES="$src/examples" >"$b.configure.log" 2>&1; then
    echo "FAIL: $name: the parent does not configure"; tail -20 "$b.configure.log"; fail=1; continue
  fi
  if ! cmake --build "$b" -j "${NUMERICS_PARENT_JOBS:-2}" >"$b.build.log" 2>&1; then
    echo "FAIL: $name: the parent does not build"; grep -m 20 -E 'error|warning' "$b.build.log" || tail -20 "$b.build.log"
    fail=1; continue
  fi
  if [ "$unity" = ON ] && ! grep -q 'unity_0_cxx\.cxx' "$b.build.log"; then
    echo "FAIL: $name: no unity sources compiled"; fail=1
  fi
  for c in client_c_stk client_cpp_reg client_c_reg_static client_cpp_stk_static; do
    if diff -u "$src/examples/expected.txt" <(env -u LD_LIBRARY_PATH "$b/$c" 2>&1); then
      echo "ok: $name: $c"
    else
      echo "FAIL: $name: $c"; fail=1
    fi
  done
done
[ $fail = 0 ] && rm -rf "$work"
exit $fail
