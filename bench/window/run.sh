#!/usr/bin/env bash
# Start to the report shown, against a bare Qt dialog started and shown the same way
# (hyperfine), then the cost of a Refresh of 24 drives.
#   bench/window/run.sh [BUILD_DIR]     (default: build-test); QT_QPA_PLATFORM picks the window system
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build-test}
bench=$build/bench/window/kestra_window_bench
cmake --build "$build" --target kestra_window_bench >/dev/null
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
hyperfine --warmup 5 --runs 40 -N --export-json "$build/bench/window/start.json" \
  -n bare "$bench --bare" -n kestra "$bench"
python3 - "$build/bench/window/start.json" <<'PY'
import json, sys
results = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
ratio = results["kestra"] / results["bare"]
print(f"start to shown: kestra/bare = {ratio:.2f} (limit 1.3)")
sys.exit(0 if ratio <= 1.3 else 1)
PY
"$bench" --refreshes 200
