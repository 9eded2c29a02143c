#!/usr/bin/env bash
# scripts/lint in a fresh clone of a small tree of the project's shape: it configures the
# compile commands it needs itself; the whole tree by default; with --changed only the files
# changed since the merge base with main and the files that include a changed header.
#   tests/scripts/LintTest.sh SOURCE_TREE
set -euo pipefail
source=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "LintTest: $*" >&2
  exit 1
}

origin="$work/origin"
mkdir -p "$origin/scripts" "$origin/app" "$origin/ui" "$origin/report"
cp "$source"/scripts/lint "$source"/scripts/steps.sh "$source"/scripts/install-deps "$source"/scripts/packages-*.txt \
  "$source"/scripts/check-includes "$origin/scripts/"
cp "$source"/.clang-format "$source"/.clang-tidy "$source"/.gitignore "$source"/CMakePresets.json \
  "$source"/CONTRIBUTING.md "$origin/"
cat >"$origin/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(small LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
add_library(small STATIC app/Count.cpp ui/Show.cpp report/Line.cpp)
target_include_directories(small PUBLIC ${PROJECT_SOURCE_DIR})
CMAKE
cat >"$origin/app/Count.h" <<'CPP'
#pragma once

namespace small {

int count();

} // namespace small
CPP
cat >"$origin/app/Count.cpp" <<'CPP'
#include "app/Count.h"

namespace small {

int count()
{
    return 1;
}

} // namespace small
CPP
cat >"$origin/ui/Show.cpp" <<'CPP'
#include "app/Count.h"

namespace small {

int shown()
{
    return count() + 1;
}

} // namespace small
CPP
cat >"$origin/report/Line.cpp" <<'CPP'
namespace small {

int line()
{
    return 2;
}

} // namespace small
CPP
git -C "$origin" init -q -b main
git -C "$origin" add -A
git -C "$origin" -c user.name=test -c user.email=test@localhost commit -qm small

clone="$work/clone"
git clone -q "$origin" "$clone"
"$clone/scripts/lint" >"$work/whole.log" 2>&1 || { cat "$work/whole.log" >&2; fail "lint fails on a clean fresh clone"; }
[ -f "$clone/build-test/compile_commands.json" ] || fail "lint did not configure build-test"
grep -q "^== clang-tidy-14: 3 translation units" "$work/whole.log" || { cat "$work/whole.log" >&2; fail "not every unit was checked"; }
grep -Eq "done in [0-9]+ (s|min)" "$work/whole.log" || fail "lint does not say how long its steps took"

# On a branch: a file nobody changed is badly formatted (only the whole tree sees it), and the
# header app/Count.h changes (its includers are checked with it).
git -C "$clone" checkout -q -b topic
printf 'namespace small {\nint  line2() { return 3; }\n}\n' >"$clone/report/Old.cpp"
git -C "$clone" add report/Old.cpp
git -C "$clone" -c user.name=test -c user.email=test@localhost commit -qm old
git -C "$clone" branch -q -f main topic
git -C "$clone" checkout -q -b change
sed -i 's/^int count();/int count(); \/\/ how many/' "$clone/app/Count.h"
if "$clone/scripts/lint" >"$work/whole2.log" 2>&1; then
  fail "lint of the whole tree passes a badly formatted file"
fi
"$clone/scripts/lint" --changed >"$work/changed.log" 2>&1 || { cat "$work/changed.log" >&2; fail "lint --changed fails"; }
checked=$(sed -n 's/^  //p' "$work/changed.log" | tr '\n' ' ')
[ "$checked" = "app/Count.cpp app/Count.h ui/Show.cpp " ] || { cat "$work/changed.log" >&2; fail "lint --changed checked: $checked"; }
grep -q "^== clang-tidy-14: 2 translation units" "$work/changed.log" || { cat "$work/changed.log" >&2; fail "--changed ran clang-tidy on other units"; }
echo "LintTest: lint configures a fresh clone and checks what --changed names"
