# Sourced by the install tests: check_clients builds clients against an installed prefix as a user would
# and runs them; each failure prints FAIL and sets fail=1.
#   check_clients <prefix> <libdir> <numcalc name> [compiler flags...]
fail=0
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source_dir="$(cd "$here/../.." && pwd)"

expect() {  # expect <what> <program>: the program prints examples/expected.txt
  if "$2" | diff -u "$source_dir/examples/expected.txt" - >/dev/null; then
    echo "ok: $1"
  else
    echo "FAIL: $1"; "$2" | diff -u "$source_dir/examples/expected.txt" - || true; fail=1
  fi
}

calls_library() {  # calls_library <what> <program>: sin, fabs and floor remain calls to the library
  local refs; refs="$(nm -D --undefined-only "$2" | awk '{sub(/@.*/, "", $2); print $2}')"
  for f in sin fabs floor; do
    grep -qx "$f" <<<"$refs" || { echo "FAIL: $1: $f does not reach the library"; fail=1; return; }
  done
  echo "ok: $1"
}

check_clients() {
  local prefix="$1" libdir="$2" calc="$3"; shift 3
  local flags="$*" work; work="$(mktemp -d)"
  export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig" LD_LIBRARY_PATH="$prefix/$libdir"
  local b
  for b in stk reg; do
    # The pkg-config file names the folders it was installed with.
    [ "$(realpath -m "$(pkg-config --variable=includedir "numerics_$b")")" = "$(realpath -m "$prefix/include")" ] &&
      [ "$(realpath -m "$(pkg-config --variable=libdir "numerics_$b")")" = "$(realpath -m "$prefix/$libdir")" ] ||
      { echo "FAIL: numerics_$b.pc: $(pkg-config --variable=includedir --variable=libdir "numerics_$b" 2>&1)"; fail=1; }
    # The oldest standards the header is for, pedantic, and a newer one.
    local std
    for std in c99 c11; do
      cc $flags -std=$std -pedantic -Wall -Wextra -Werror "$source_dir/examples/example.c" $(pkg-config --cflags --libs "numerics_$b") -o "$work/c_$b"
      expect "pkg-config, C ($std), $b" "$work/c_$b"
    done
    for std in c++11 c++17; do
      c++ $flags -std=$std -pedantic -Wall -Wextra -Werror "$source_dir/examples/example.cpp" $(pkg-config --cflags --libs "numerics_$b") -o "$work/cpp_$b"
      expect "pkg-config, C++ ($std), $b" "$work/cpp_$b"
    done
    cmake -S "$source_dir/examples" -B "$work/cmake_$b" -DCMAKE_PREFIX_PATH="$prefix" -DNUMERICS_BUILD="$b" \
      -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
    cmake --build "$work/cmake_$b" >/dev/null
    expect "find_package, C, $b" "$work/cmake_$b/example_c"
    expect "find_package, C++, $b" "$work/cmake_$b/example_cpp"
    if [ -e "$prefix/$libdir/libnumerics_$b.a" ]; then
      # The static libraries: linked through pkg-config --static, with -static as well, and through the
      # CMake package's numerics::<build>_static.
      cc $flags -std=c11 -Wall -Werror "$source_dir/examples/example.c" $(pkg-config --cflags --libs-only-L "numerics_$b") \
        -Wl,-Bstatic $(pkg-config --static --libs-only-l "numerics_$b") -Wl,-Bdynamic -o "$work/c_${b}_archive"
      expect "static library, pkg-config --static, C, $b" "$work/c_${b}_archive"
      if readelf -d "$work/c_${b}_archive" | grep -E 'NEEDED.*(numerics|cruntime)' >/dev/null; then
        echo "FAIL: the static-library client needs a shared numerics library"; fail=1
      fi
      cc $flags -static -std=c11 "$source_dir/examples/example.c" $(pkg-config --static --cflags --libs "numerics_$b") \
        -o "$work/c_${b}_static"
      expect "-static, pkg-config --static, C, $b" "$work/c_${b}_static"
      readelf -d "$work/c_${b}_static" | grep -q "no dynamic section" || { echo "FAIL: -static client is dynamic"; fail=1; }
      cmake -S "$source_dir/examples" -B "$work/cmake_${b}_static" -DCMAKE_PREFIX_PATH="$prefix" \
        -DNUMERICS_BUILD="${b}_static" -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
      cmake --build "$work/cmake_${b}_static" >/dev/null
      expect "find_package, numerics::${b}_static, C, $b" "$work/cmake_${b}_static/example_c"
      expect "find_package, numerics::${b}_static, C++, $b" "$work/cmake_${b}_static/example_cpp"
    fi
  done

  # Without -fno-builtin, the flags the package carries keep sin(0.5), fabs and floor calls to the
  # library (linked without -lm: only the library can define them). The probe sees folding: built
  # without those flags, sin is gone.
  cc $flags -O2 "$here/builtins/builtins.c" $(pkg-config --cflags --libs numerics_stk) -o "$work/builtins_pc"
  calls_library "builtins, pkg-config" "$work/builtins_pc"
  "$work/builtins_pc" >/dev/null || { echo "FAIL: builtins probe does not run"; fail=1; }
  cc $flags -O2 -I"$prefix/include" -c "$here/builtins/builtins.c" -o "$work/folded.o" 2>/dev/null
  if nm --undefined-only "$work/folded.o" | grep -qw sin; then echo "FAIL: the builtins probe sees no folding"; fail=1; fi
  cmake -S "$here/builtins" -B "$work/cmake_builtins" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_FLAGS="-O2 $flags" >/dev/null
  cmake --build "$work/cmake_builtins" >/dev/null
  calls_library "builtins, find_package(numerics COMPONENTS stk reg)" "$work/cmake_builtins/builtins"

  # The version header agrees with the pkg-config files.
  printf '#include <numerics_version.h>\n#include <stdio.h>\nint main(void) { printf("%%d.%%d.%%d %%s\\n", NUMERICS_VERSION_MAJOR, NUMERICS_VERSION_MINOR, NUMERICS_VERSION_PATCH, NUMERICS_VERSION_STRING); return 0; }\n' >"$work/version.c"
  cc $flags $(pkg-config --cflags numerics_stk) "$work/version.c" -o "$work/version"
  local v; v="$(pkg-config --modversion numerics_stk)"
  [ "$("$work/version")" = "$v $v" ] || { echo "FAIL: numerics_version.h says $("$work/version"), pkg-config $v"; fail=1; }

  # The installed calculator finds the installed libraries (without the library path; SYSTEM_LIBDIR, where
  # set, stands in for the system's library folder that a package's libraries are found in).
  if [ -n "$calc" ]; then
    env -u LD_LIBRARY_PATH ${SYSTEM_LIBDIR:+LD_LIBRARY_PATH="$SYSTEM_LIBDIR"} "$prefix/bin/$calc" __math1err 0x2043 -1 2>/dev/null | grep -q "errno: EDOM" \
      || { echo "FAIL: installed $calc"; fail=1; }
  fi
  rm -rf "$work"
}
