#!/usr/bin/env bash
# Installs the configuration into a temporary prefix and builds clients against it (tests/install/clients.sh).
# The install is made from a build folder of the test's own (<build dir>/install-test, configured with the
# configuration's settings), so that the configuration's install_manifest.txt stays the user's own install.
#   install_test.sh <build dir> <libdir> <numcalc name or ""> <cache settings (-D...|-D...)> [compiler flags...]
set -euo pipefail
build="$1" libdir="$2" calc="$3" settings="$4"; shift 4
source "$(dirname "$0")/clients.sh"
tree="$build/install-test"
IFS='|' read -r -a settings <<<"$settings"
cmake -S "$source_dir" -B "$tree" -G Ninja -DBUILD_TESTING=OFF -DNUMERICS_BUILD_TOOLS="$([ -n "$calc" ] && echo ON || echo OFF)" \
  "${settings[@]}" >"$tree.log" 2>&1 || { cat "$tree.log"; exit 1; }
cmake --build "$tree" -j "${NUMERICS_INSTALL_JOBS:-2}" >>"$tree.log" 2>&1 || { tail -30 "$tree.log"; exit 1; }
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
manifest="$build/install_manifest.txt"
before="$(cat "$manifest" 2>/dev/null || echo none)"
cmake --install "$tree" --prefix "$prefix" >/dev/null
if [ "$(cat "$manifest" 2>/dev/null || echo none)" = "$before" ]; then
  echo "ok: the configuration's install_manifest.txt is left as it was"
else
  echo "FAIL: the test's install wrote $manifest"; fail=1
fi
check_clients "$prefix" "$libdir" "$calc" "$@"
exit $fail
