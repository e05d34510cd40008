#!/usr/bin/env bash
# Start-up to the first shown window: the editor next to a bare Qt window of the
# same size, in the same run, under a private Xvfb.
set -euo pipefail
build=${1:-build}
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display QT_QPA_PLATFORM=xcb APPDATA=$(mktemp -d) XDG_RUNTIME_DIR=$(mktemp -d)
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
echo "bare Qt window: $("$build/bench/tamsel_startup_probe" 10 "$build/bench/tamsel_minimal_window")"
echo "tamsel:         $("$build/bench/tamsel_startup_probe" 10 "$build/tamsel")"
