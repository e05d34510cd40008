#!/usr/bin/env bash
# The package builds, and lintian finds no error and no warning in it.
# Arguments: the cpack program and the build's CPackConfig.cmake.
set -euo pipefail
command -v lintian >/dev/null || { echo "lintian is missing: scripts/install-deps installs it" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$1" --config "$2" -B "$out" >/dev/null
lintian --fail-on error,warning "$out"/*.deb
