#!/usr/bin/env bash
# Start to the report shown, against a bare Qt dialog started and shown the same way
# (hyperfine), then the cost of a Refresh of 24 drives.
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
hyperfine --warmup 5 --runs 60 -N --export-csv "$build/bench/window/start.csv" \
  -n bare "$bench --bare" -n kestra "$bench"
# Columns: command, mean, stddev, median, ...
awk -F, '$1 == "bare" { mean = $2; median = $4 } $1 == "kestra" { kmean = $2; kmedian = $4 }
  END { printf "start to shown, kestra/bare: mean %.2f, median %.2f (goal: at most 1.2)\n", kmean / mean, kmedian / median }' \
  "$build/bench/window/start.csv"
"$bench" --refreshes 200
