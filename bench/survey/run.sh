#!/usr/bin/env bash
# Times one survey (refresh and every query of every lettered drive) against df -B1 on the
# same mounts, with hyperfine, in a private mount namespace: once with the machine's
# mounts, once with 2,000 extra tmpfs mounts. Needs root (unshare -m, mount).
#   bench/survey/run.sh [BUILD_DIR]     (default: build-host; target kestra_bench_survey)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$top/build-host}" && pwd)
bench=$build/bench/survey/kestra_bench_survey
[ -x "$bench" ] || { echo "build kestra_bench_survey in $build first" >&2; exit 1; }

if [ "${KESTRA_BENCH_NAMESPACE:-}" != 1 ]; then
  exec unshare -m env KESTRA_BENCH_NAMESPACE=1 "$0" "$build"
fi
mount --make-rprivate /

work=$(mktemp -d /tmp/kestra-bench-XXXXXX)
cleanup() { umount -R "$work/mounts" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

# Five rounds of hyperfine, each timing the survey, df, the survey program's start alone
# and its reading of the mount table alone (libmount's share, which no survey goes below);
# rounds keep a change in the machine's load from falling on one command only. Prints the
# medians over all rounds (ms) and the median of the rounds' ratios.
measure() {
  local name=$1 round
  for round in 1 2 3 4 5; do
    hyperfine -N --style none --warmup 10 --runs 60 --export-csv "$work/$name-$round.csv" \
      "$bench" "df -B1" "$bench --start-only" "$bench --table-only" >/dev/null 2>&1
  done
  # Each round's CSV: a header, then survey, df, start and table, the median in column 4 (s).
  awk -F, -v name="$name" '
    function median(list, count,   i, j, t) {
      for (i = 2; i <= count; i++)
        for (j = i; j > 1 && list[j - 1] > list[j]; j--) { t = list[j]; list[j] = list[j - 1]; list[j - 1] = t }
      return count % 2 ? list[(count + 1) / 2] : (list[count / 2] + list[count / 2 + 1]) / 2
    }
    FNR == 2 { survey[++rounds] = $4 * 1000 }
    FNR == 3 { df[rounds] = $4 * 1000; ratio[rounds] = survey[rounds] / df[rounds] }
    FNR == 4 { start[rounds] = $4 * 1000 }
    FNR == 5 { table[rounds] = $4 * 1000; floor[rounds] = table[rounds] / df[rounds] }
    END {
      printf "%12s: survey %6.3f ms  df -B1 %6.3f ms  ratio %4.2f  (start alone %5.3f ms; mount table alone %6.3f ms, ratio %4.2f)\n",
        name, median(survey, rounds), median(df, rounds), median(ratio, rounds), median(start, rounds),
        median(table, rounds), median(floor, rounds)
    }' "$work/$name"-*.csv
}

echo "lettered drives: $("$bench")"
measure "machine"

mkdir -p "$work/mounts"
mount -t tmpfs -o size=1M kestra-bench "$work/mounts"
for i in $(seq 1 1999); do mkdir "$work/mounts/$i"; done
for i in $(seq 1 1999); do mount -t tmpfs -o size=64k none "$work/mounts/$i"; done
echo "mount table lines: $(wc -l < /proc/self/mountinfo)"
measure "+2000 tmpfs"
