#!/usr/bin/env bash
# numerics inside a parent project (tests/subproject/parent): configured with nothing set by the parent,
# built, its examples linked to every library target and run; the parent's cache, tests, install and
# package stay the parent's; a target the parent's compilers do not build for is refused, and so is a
# change of target in a configured build folder.
#   parent_test.sh <subdirectory|fetchcontent> <numerics source> <work folder> <x86_64|i386> <C compiler> <C++ compiler>
set -euo pipefail
embed="$1" src="$2" work="$3" arch="$4" c_compiler="$5" cxx_compiler="$6"
here="$(cd "$(dirname "$0")" && pwd)"
fail=0
check() {  # check <what> <command...>
  local what="$1"; shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; fail=1; fi
}
rm -rf "$work"
mkdir -p "$work"
if [ "$arch" = i386 ]; then other=x86_64 target_flags=-m32 elf=ELF32; else other=i386 target_flags="" elf=ELF64; fi

args=(-G Ninja -DCMAKE_C_COMPILER="$c_compiler" -DCMAKE_CXX_COMPILER="$cxx_compiler" -DEXAMPLES="$src/examples")
[ -z "$target_flags" ] || args+=(-DCMAKE_C_FLAGS="$target_flags" -DCMAKE_CXX_FLAGS="$target_flags")
if [ "$embed" = subdirectory ]; then
  args+=(-DEMBED=subdirectory -DNUMERICS_SOURCE="$src" -DNUMERICS_BUILD_STATIC=ON)
  numerics="$work/build/numerics"
else
  # A git repository of the source tree as it stands, fetched through a file:// URL.
  mkdir "$work/repo"
  tar -C "$src" --exclude=./build --exclude=./.git -cf - . | tar -C "$work/repo" -xf -
  git -C "$work/repo" init -q -b main
  git -C "$work/repo" add -A
  git -C "$work/repo" -c user.name=test -c user.email=test@example.org commit -q -m snapshot
  args+=(-DEMBED=fetchcontent -DNUMERICS_GIT="file://$work/repo")
  numerics="$work/build/_deps/numerics-build"
fi
b="$work/build"
if ! cmake -S "$here/parent" -B "$b" "${args[@]}" >"$work/configure.log" 2>&1; then
  echo "FAIL: the parent does not configure"; cat "$work/configure.log"; exit 1
fi
if ! cmake --build "$b" -j "${NUMERICS_PARENT_JOBS:-2}" >"$work/build.log" 2>&1; then
  echo "FAIL: the parent does not build"; tail -40 "$work/build.log"; exit 1
fi

# The parent's cache keeps its own settings: no build type chosen for it, no lib32, the target followed.
cache() { sed -n "s/^$1:[A-Z]*=//p" "$b/CMakeCache.txt"; }
check "the parent's build type stays unset" test -z "$(cache CMAKE_BUILD_TYPE)"
check "NUMERICS_ARCH follows the parent's compilers ($arch)" test "$(cache NUMERICS_ARCH)" = "$arch"
check "the parent's CMAKE_INSTALL_LIBDIR is not set by numerics" test "$(cache CMAKE_INSTALL_LIBDIR)" != lib32
check "numerics' outputs are in its own binary folder" \
  test -e "$numerics/lib/libnumerics_stk.so" -a ! -e "$b/lib" -a ! -e "$b/generated"

# Embedded, numerics builds its libraries and their runtimes alone: no program, no other library.
libs="libcruntime_reg.so libcruntime_reg.so.1 libcruntime_reg.so.1.0.0 libcruntime_stk.so libcruntime_stk.so.1
libcruntime_stk.so.1.0.0 libnumerics_reg.so libnumerics_reg.so.1 libnumerics_reg.so.1.0.0 libnumerics_stk.so
libnumerics_stk.so.1 libnumerics_stk.so.1.0.0"
[ "$embed" = fetchcontent ] || libs+=" libcruntime_reg.a libcruntime_stk.a libnumerics_reg.a libnumerics_stk.a"
check "numerics builds its libraries and runtimes alone" \
  test "$(cd "$numerics" && find . -name '*.a' -o -name '*.so*' -o -type f -perm -u+x | sed 's|.*/||' | sort | xargs)" \
       = "$(xargs -n1 <<<"$libs" | sort | xargs)"

# The clients, shared and static, C and C++, both builds: the examples' output, the target's word size,
# the compiler pointed at the build tree's client headers only.
clients=(client_c_stk client_cpp_stk client_c_reg client_cpp_reg)
[ "$embed" = fetchcontent ] || clients+=(client_c_stk_static client_cpp_stk_static client_c_reg_static
  client_cpp_reg_static client_static_stk_static client_static_reg_static)
for c in "${clients[@]}"; do
  out="$(env -u LD_LIBRARY_PATH "$b/$c" 2>&1)" || true
  check "$c prints the examples' output" diff -u "$src/examples/expected.txt" <(printf '%s\n' "$out")
  check "$c is $elf" grep -q "Class: *$elf" <(readelf -h "$b/$c")
  needed="$(readelf -d "$b/$c" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
  case "$c" in
    client_static_*) check "$c is static" grep -q "no dynamic section" <(readelf -d "$b/$c") ;;
    *_static) check "$c needs no numerics library" test -z "$(grep -E 'numerics|cruntime' <<<"$needed")" ;;
    *) check "$c needs libnumerics_${c##*_}.so.1" grep -qx "libnumerics_${c##*_}.so.1" <<<"$needed" ;;
  esac
done
compile="$(ninja -C "$b" -t commands client_c_stk | grep -- ' -c .*example\.c')"
check "the clients include the build tree's headers" grep -qF -- "-I$numerics/generated/include" <<<"$compile"
check "the clients see no source folder of numerics" test -z "$(grep -oE -- "-I[^ ]*/mathlib[^ ]*" <<<"$compile")"
check "numerics::stk gives its clients -fno-builtin-sin" grep -qF -- "-fno-builtin-sin " <<<"$compile"
compile="$(ninja -C "$b" -t commands client_cpp_reg | grep -- ' -c .*example\.cpp')"
check "numerics::reg gives its clients NUMERICS_REG" grep -qF -- "-DNUMERICS_REG" <<<"$compile"
if [ "$embed" = subdirectory ]; then
  # The archives: one object each, whose global symbols are the export names, '@' names as spelt (besides
  # the weak and hidden ones of COMDAT groups, which the linker folds with other objects' copies).
  for build in stk reg; do
    a="$numerics/lib/libnumerics_$build.a"
    check "libnumerics_$build.a defines exactly the export names" \
      diff <(sort "$numerics/generated/$build/globals.txt") \
           <(readelf -sW "$a" | awk '$5 == "GLOBAL" && $6 != "HIDDEN" && $7 != "UND" {print $8}' | sort)
    check "libnumerics_$build.a keeps 'IF@DSIN'" grep -q ' T IF@DSIN$' <(nm "$a")
    check "libcruntime_$build.a is there" test -e "$numerics/lib/libcruntime_$build.a"
  done
fi

# The parent's tests, install and package hold the parent's alone.
check "ctest lists the parent's test alone" grep -q "Total Tests: 1$" <(cd "$b" && ctest -N)
cmake --install "$b" --prefix "$work/install" >/dev/null
check "cmake --install installs the parent's files alone" \
  test "$(cd "$work/install" && find . ! -type d)" = "./bin/client_c_stk"
(cd "$b" && cpack -G TGZ >/dev/null)
check "cpack packs the parent's files alone" test "$(tar -tzf "$b/parent.tar.gz" | grep -v '/$')" = "parent/bin/client_c_stk"

# A target the parent's compilers do not build for is refused, naming the fix.
if cmake -S "$here/parent" -B "$b" -DNUMERICS_ARCH=$other >"$work/other.log" 2>&1; then
  echo "FAIL: NUMERICS_ARCH=$other configures with the parent's $arch compilers"; fail=1
else
  check "NUMERICS_ARCH=$other with the parent's $arch compilers: a clear refusal" \
    grep -q "with a toolchain for it" <(tr -s ' \n' ' ' <"$work/other.log")
fi
if [ "$embed" = fetchcontent ]; then
  # At the top level, a change of target in a configured build folder: an error naming a new folder.
  tl="$work/top"
  cmake -S "$src" -B "$tl" -G Ninja -DNUMERICS_ARCH=$arch -DBUILD_TESTING=OFF -DNUMERICS_BUILD_TOOLS=OFF \
    -DCMAKE_C_COMPILER="$c_compiler" -DCMAKE_CXX_COMPILER="$cxx_compiler" >/dev/null
  if cmake -S "$src" -B "$tl" -DNUMERICS_ARCH=$other >"$work/change.log" 2>&1; then
    echo "FAIL: a $arch build folder reconfigures for $other"; fail=1
  else
    check "a $arch build folder asked for $other: an error naming a new folder" \
      grep -q "configure a *new folder" <(tr -s ' \n' ' ' <"$work/change.log")
  fi
fi
[ $fail = 0 ] && rm -rf "$work"
exit $fail
