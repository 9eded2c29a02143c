#!/usr/bin/env bash
# Start to the report shown, against a bare Qt dialog started and shown the same way
# (hyperfine), then the cost of a Refresh of 24 drives.
#   bench/window/run.sh [BUILD_DIR]      (default: build-test)
# On a real X server: the one in DISPLAY, or a private Xvfb. QT_QPA_PLATFORM=offscreen
# measures without any window system (there an empty dialog loads no fonts at all).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$top/build-test}" && pwd)
if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s '-screen 0 1280x1024x24' env QT_QPA_PLATFORM=xcb "$0" "$build"
fi
bench=$build/bench/window/kestra_window_bench
cmake --build "$build" --target kestra_window_bench >/dev/null
echo "window system: ${QT_QPA_PLATFORM:-xcb}"
hyperfine --warmup 5 --runs 60 -N --export-json "$build/bench/window/start.json" \
  -n bare "$bench --bare" -n kestra "$bench"
python3 - "$build/bench/window/start.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
mean = results["kestra"]["mean"] / results["bare"]["mean"]
median = results["kestra"]["median"] / results["bare"]["median"]
print(f"start to shown, kestra/bare: mean {mean:.2f}, median {median:.2f} (aim: at most 1.3)")
PY
"$bench" --refreshes 200
