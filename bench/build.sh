#!/usr/bin/env bash
# Configures BUILD_DIR as the bench preset does (Ninja, RelWithDebInfo, without instrumentation),
# builds the targets given there and prints the folder's absolute path: every run.sh builds so.
#   bench/build.sh BUILD_DIR TARGET...
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$1
shift
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRA_UNINSTRUMENTED=ON >/dev/null
cmake --build "$build" --target "$@" >/dev/null
cd "$build" && pwd
