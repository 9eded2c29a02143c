#!/usr/bin/env bash
# scripts/install-deps as an ordinary user: sudo starts apt-get with an environment of its own
# (Debian's env_reset), and apt-get must still get the noninteractive frontend, or debconf asks
# its questions on the terminal. sudo, id, dpkg-query and apt-get are stand-ins here.
set -euo pipefail
install_deps=$1
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT

stand_in() {
  printf '#!/bin/sh\n%s\n' "$2" >"$fake/$1"
  chmod +x "$fake/$1"
}
stand_in id 'echo 1000'
stand_in sudo "exec env -i PATH='$fake:/usr/bin:/bin' \"\$@\""
stand_in dpkg-query 'exit 1'
stand_in apt-get "[ \"\$1\" = update ] || echo \"DEBIAN_FRONTEND=\${DEBIAN_FRONTEND:-} \$*\" >>'$fake/apt-get.log'"

env -u DEBIAN_FRONTEND PATH="$fake:$PATH" "$install_deps" packages-run.txt
if ! grep -q '^DEBIAN_FRONTEND=noninteractive install ' "$fake/apt-get.log"; then
  echo "apt-get install ran without the noninteractive frontend:" >&2
  cat "$fake/apt-get.log" >&2
  exit 1
fi

# apt's progress stays out of sight while it works, and shows in full when it fails.
stand_in apt-get "echo 'apt progress line'; [ \"\$1\" = update ] || [ ! -e '$fake/apt-fails' ]"
said=$(PATH="$fake:$PATH" "$install_deps" packages-run.txt 2>&1)
if grep -q "apt progress line" <<<"$said"; then
  echo "apt's progress reached the terminal:" >&2
  echo "$said" >&2
  exit 1
fi
touch "$fake/apt-fails"
if said=$(PATH="$fake:$PATH" "$install_deps" packages-run.txt 2>&1); then
  echo "install-deps went on after apt-get failed" >&2
  exit 1
fi
if ! grep -q "apt progress line" <<<"$said"; then
  echo "apt-get failed without its output shown:" >&2
  echo "$said" >&2
  exit 1
fi
rm -f "$(sed -n 's/.*kept in //p' <<<"$said")"
