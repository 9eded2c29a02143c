#!/usr/bin/env bash
# Times `kestdos /T` against `df -B1` on the same mounts in one hyperfine run, and compares their
# peak memory (the largest maximum resident set size of /usr/bin/time -v over several runs).
# Targets: median time no more than df's, peak memory no more than 1.5 times df's.
# On the machine's own mounts; bench/survey/run.sh builds a machine of its own to measure.
#   bench/textreport/run.sh [BUILD_DIR]     (default: build-bench, configured and built here)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build-bench}
kestdos=$("$top/bench/build.sh" "$build" kestdos)/dos/kestdos

work=$(mktemp -d /tmp/kestra-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

hyperfine -N --style none --warmup 20 --runs 300 --export-json "$work/times.json" \
  "$kestdos /T" "df -B1" >/dev/null

peak() {
  local largest=0 size
  for _ in $(seq 1 20); do
    size=$(/usr/bin/time -v "$@" 2>&1 >/dev/null | awk '/Maximum resident set size/ { print $6 }')
    [ "$size" -gt "$largest" ] && largest=$size
  done
  echo "$largest"
}
kestdosPeak=$(peak "$kestdos" /T)
dfPeak=$(peak df -B1)

python3 - "$work/times.json" "$kestdosPeak" "$dfPeak" <<'PY'
import json, sys
kestdos, df = (r["median"] * 1000 for r in json.load(open(sys.argv[1]))["results"])
kestdos_peak, df_peak = int(sys.argv[2]), int(sys.argv[3])
time_ratio, memory_ratio = kestdos / df, kestdos_peak / df_peak
verdict = lambda ok: "within target" if ok else "over target"
print(f"median time:  kestdos /T {kestdos:6.3f} ms  df -B1 {df:6.3f} ms  ratio {time_ratio:4.2f}"
      f"  ({verdict(time_ratio <= 1.0)}: <= 1.0)")
print(f"peak memory:  kestdos /T {kestdos_peak:6d} KB  df -B1 {df_peak:6d} KB  ratio {memory_ratio:4.2f}"
      f"  ({verdict(memory_ratio <= 1.5)}: <= 1.5)")
PY
