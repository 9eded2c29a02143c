#!/usr/bin/env bash
# scripts/check-includes on a small tree of its own: the real layer table passes the layers'
# own includes and fails an upward one and a sideways one, naming the file and the include.
set -euo pipefail
top=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/scripts" "$tree/report" "$tree/survey" "$tree/platform/linux/volumes" "$tree/platform/pm"
cp "$top/scripts/check-includes" "$tree/scripts/"
cp "$top/CONTRIBUTING.md" "$tree/"
printf '#include "app/MessageTable.h"\n#include "report/ByteCount.h"\n' >"$tree/report/ByteMath.cpp"
printf '#include "report/ByteMath.h"\n' >"$tree/survey/Totals.cpp"
printf '#include "platform/dl/LateLibrary.h"\n' >"$tree/platform/linux/volumes/BlkidLibrary.cpp"
printf '#include <QWidget>\n' >"$tree/platform/pm/Window.cpp"
git -C "$tree" init -q
git -C "$tree" add -A

"$tree/scripts/check-includes" || { echo "the layers' own includes were refused" >&2; exit 1; }

printf '#include "survey/DriveRecord.h"\n' >>"$tree/report/ByteMath.cpp"
printf '#include "platform/pm/Window.h"\n' >>"$tree/platform/linux/volumes/BlkidLibrary.cpp"
if out=$("$tree/scripts/check-includes"); then
  echo "an upward and a sideways include passed" >&2
  exit 1
fi
for expected in "report/ByteMath.cpp:3: includes survey/DriveRecord.h" \
                "platform/linux/volumes/BlkidLibrary.cpp:2: includes platform/pm/Window.h"; do
  grep -qF "$expected" <<<"$out" || { echo "missing: $expected in:" >&2; echo "$out" >&2; exit 1; }
done
