#!/usr/bin/env bash
# Times `kestdos /J` against `kestdos /T` on the machine's own mounts: five paired hyperfine rounds,
# the median of the rounds' ratios. Target: the document starts no slower than 1.1 times the report.
#   bench/json/run.sh [BUILD_DIR]     (default: build-bench, configured and built here)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build-bench}
kestdos=$("$top/bench/build.sh" "$build" kestdos)/dos/kestdos

work=$(mktemp -d /tmp/kestra-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

for round in 1 2 3 4 5; do
  hyperfine -N --style none --warmup 20 --runs 200 --export-json "$work/round-$round.json" \
    "$kestdos /J" "$kestdos /T" >/dev/null 2>&1
done

python3 - "$work" <<'PY'
import json, statistics, sys
rounds = []
for round in range(1, 6):
    document, report = (r["median"] * 1000 for r in json.load(open(f"{sys.argv[1]}/round-{round}.json"))["results"])
    rounds.append((document, report))
ratio = statistics.median(document / report for document, report in rounds)
document = statistics.median(d for d, _ in rounds)
report = statistics.median(r for _, r in rounds)
verdict = "within target" if ratio <= 1.1 else "over target"
print(f"median time:  kestdos /J {document:6.3f} ms  kestdos /T {report:6.3f} ms  ratio {ratio:4.2f}  ({verdict}: <= 1.1)")
PY
