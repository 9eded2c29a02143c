#!/usr/bin/env bash
# Start to the report shown, against a bare Qt dialog started and shown the same way (the two in
# turn, timed from the start of the process to the first paint of its window, not to its end),
# then the cost of a Refresh of 24 drives.
#   bench/window/run.sh [BUILD_DIR]      (default: build-bench, configured and built here)
# On a real X server: the one in DISPLAY, or a private Xvfb. QT_QPA_PLATFORM=offscreen
# measures without any window system (there an empty dialog loads no fonts at all).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build-bench}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
build=$(cd "$build" && pwd)
if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s '-screen 0 1280x1024x24' env QT_QPA_PLATFORM=xcb "$0" "$build"
fi
bench=$build/bench/window/kestra_window_bench
cmake --build "$build" --target kestra_window_bench >/dev/null
echo "window system: ${QT_QPA_PLATFORM:-xcb}"
"$bench" --pairs 80
"$bench" --refreshes 200
