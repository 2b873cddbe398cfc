#!/usr/bin/env bash
# Installs the configuration into a temporary prefix and builds clients against it (tests/install/clients.sh).
#   install_test.sh <build dir> <libdir> <numcalc name or ""> [compiler flags...]
set -euo pipefail
build="$1" libdir="$2" calc="$3"; shift 3
source "$(dirname "$0")/clients.sh"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
check_clients "$prefix" "$libdir" "$calc" "$@"
exit $fail
