#!/usr/bin/env bash
# numcalc without its libraries: a copy of the program in a folder of its own with some of the libraries
# beside it. The message names the file that is really missing, in the platform's own path spelling and
# with the system's reason, and the status is 1 (numcalc(1): the libraries cannot be loaded), not the
# usage status 2; the same for --compare.
#   load_test.sh PROGRAM LIBRARY_DIR [RUNNER]   (Win32: numcalc.exe, its bin/ folder, scripts/wine-run)
set -u
program="$1" libdir="$2" runner="${3:-}"
fail=0
tmp="$(mktemp -d "${TMPDIR:-/tmp}/numcalc-load.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT

if [[ $program == *.exe ]]; then
  bin="$tmp" lib="$tmp" stk=numerics_stk.dll rt=cruntime_stk.dll
  libs=(numerics_stk.dll numerics_reg.dll cruntime_stk.dll cruntime_reg.dll)
else
  bin="$tmp/bin" lib="$tmp/lib" stk=libnumerics_stk.so.1 rt=libcruntime_stk.so.1
  libs=(libnumerics_stk.so.1 libnumerics_reg.so.1 libcruntime_stk.so.1 libcruntime_reg.so.1)
fi
mkdir -p "$bin" "$lib"
cp "$program" "$bin/"
calc="$bin/$(basename "$program")"

# check <what> <missing file> <arguments...>: status 1, one line naming the file, no bare error code
check() {
  local what="$1" missing="$2"; shift 2
  local out got
  out="$(set -o pipefail; $runner "$calc" "$@" 2>&1 | tr -d '\r')"; got=$?
  if [[ $got != 1 || "$out" != "numcalc: cannot load "*"$missing"* || $(wc -l <<<"$out") != 1 ||
        "$out" == *"error 126"* ]]; then
    echo "FAIL: numcalc $* with $what: status $got (wanted 1), wanted one line naming $missing:"; echo "$out"; fail=1
  fi
  if [[ $program == *.exe && ( "$out" == */* || "$out" != *"${tmp//\//\\}"* ) ]]; then
    echo "FAIL: numcalc $* with $what: wanted one path style (backslashes) and the program's folder:"; echo "$out"; fail=1
  fi
}

for args in "sqrt 2" "--compare sqrt 2"; do
  # shellcheck disable=SC2086
  check "no libraries" "$stk" $args
done
# Every library but the runtime stand-in that numerics_stk imports (on Linux the build tree's libraries
# find theirs by their run path, and dlerror names the file the loader missed).
for f in "${libs[@]}"; do [[ $f == "$rt" ]] || cp -L "$libdir/$f" "$lib/"; done
if [[ $program == *.exe ]]; then
  for args in "sqrt 2" "--compare sqrt 2"; do
    # shellcheck disable=SC2086
    check "all but $rt" "$rt" $args
  done
fi
# With every library there it runs.
cp -L "$libdir/$rt" "$lib/"
out="$($runner "$calc" sqrt 4 2>&1 | tr -d '\r')"
[[ "$out" == *"result: 2  [0x4000000000000000]"* ]] || { echo "FAIL: numcalc sqrt 4 with its libraries:"; echo "$out"; fail=1; }
exit $fail
