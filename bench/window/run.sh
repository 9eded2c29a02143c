#!/usr/bin/env bash
# The window's start as a user sees it: from exec to the first damage of kestra's own window on
# an X server with a window manager, real kestra on this machine's drives against a Qt dialog of
# the same size with a label and a button (the two in turn, the order alternating, the median of
# the pairs' ratios); then the cost of a Refresh of 24 scripted drives.
#   bench/window/run.sh [BUILD_DIR]      (default: build-bench, configured and built here)
# On the X server in DISPLAY (its window manager), or on a private Xvfb with openbox.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build-bench}
build=$("$top/bench/build.sh" "$build" kestra kestra_window_bench kestra_first_damage kestra_reference_dialog)
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s '-screen 0 1280x1024x24' env KESTRA_BENCH_OWN_WM=1 "$0" "$build"
fi
runtime=$(mktemp -d)
wmPid=
cleanup() {
  [ -z "$wmPid" ] || kill "$wmPid" 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb
if [ "${KESTRA_BENCH_OWN_WM:-}" = 1 ]; then
  openbox >/dev/null 2>&1 &
  wmPid=$!
  sleep 0.5
fi
echo "window system: xcb on $DISPLAY"
"$build/bench/window/kestra_first_damage" 40 "$build/app/kestra" "$build/bench/window/kestra_reference_dialog"
"$build/bench/window/kestra_window_bench" --refreshes 200
