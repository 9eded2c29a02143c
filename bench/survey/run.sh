#!/usr/bin/env bash
# Builds a machine's mounts in a private mount namespace, from images it makes: ext4 with a
# label and UUID, xfs, btrfs with a label and one subvolume mounted twice, ext4 on a loop
# device with 2048-byte sectors, squashfs, a bind mount and a FUSE share posing as sshfs.
# There it times `kestdos /T` against `df -B1` and the floor program (bench/floor: the mount
# table read, the same mounts asked, a line printed each) in one paired run (hyperfine, rounds of
# the three side by side), and compares their peak memory (/usr/bin/time -f %M); then kestdos
# against df again without the kernel's label and UUID answers, and with 2,000 and with 10,000
# extra tmpfs mounts; last, the windowed start against a Qt dialog of the same size with a label
# and a button (bench/window/run.sh). Needs root (unshare -m, losetup, mount).
#   bench/survey/run.sh [BUILD_DIR]     (default: build-bench, configured and built here)
#   bench/survey/run.sh BUILD_DIR COMMAND...   runs COMMAND on that machine instead (to profile)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build-bench}

if [ "${KESTRA_BENCH_NAMESPACE:-}" != 1 ]; then
  build=$("$top/bench/build.sh" "$build" kestdos kestra_bench_survey kestra_bench_without_kernel_ids \
    kestra_bench_floor kestra_test_fuse_share)
  shift $(($# > 0 ? 1 : 0))
  exec unshare -m env KESTRA_BENCH_NAMESPACE=1 "$0" "$build" "$@"
fi
build=$1
shift
kestdos=$build/dos/kestdos
survey=$build/bench/survey/kestra_bench_survey
withoutIds=$build/bench/survey/kestra_bench_without_kernel_ids
floor=$build/bench/floor/kestra_bench_floor
share=$build/tests/platform/linux/kestra_test_fuse_share
mount --make-rprivate /

work=$(mktemp -d /tmp/kestra-bench-XXXXXX)
sharePid=
# The loop devices outlive the namespace unless detached, so every mount on them goes first.
cleanup() {
  if [ -n "$sharePid" ]; then kill "$sharePid" 2>/dev/null; wait "$sharePid" 2>/dev/null || true; fi
  # Thousands of mounts go in one call; umount -R would read the table again for each.
  umount -l "$work/many" 2>/dev/null || true
  awk -v under="$work/" 'index($5, under) == 1 { print $5 }' /proc/self/mountinfo | sort -r |
    while read -r target; do umount "$target" 2>/dev/null || umount -l "$target"; done
  for file in "$work"/img/*; do
    losetup -j "$file" | cut -d: -f1 | while read -r device; do losetup -d "$device"; done
  done
  umount -R "$work"
  rmdir "$work"
}
trap cleanup EXIT

# A udev database of this namespace's own, which the volumes' records are written to below;
# the machine's own stays reachable through a descriptor for the devices this one cannot read.
machineUdev=
if [ -d /run/udev/data ]; then
  exec {machineUdevFd}</run/udev/data
  machineUdev=/dev/fd/$machineUdevFd
fi
mount -t tmpfs -o size=1M kestra-bench-run /run
mkdir -p /run/udev/data

# The images live in memory: what is timed is the programs, not a disk.
mount -t tmpfs -o size=1200M kestra-bench "$work"
mkdir -p "$work/img" "$work/m"
image() { truncate -s "$2" "$work/img/$1"; echo "$work/img/$1"; }
loop() { losetup --show -f "$@"; }
point() { mkdir -p "$work/m/$1"; echo "$work/m/$1"; }

ext4=$(loop "$(image ext4.img 64M)")
mkfs.ext4 -q -F -L DATA -U 5e1f0a2c-1111-4222-8333-444455556666 "$ext4"
mount "$ext4" "$(point data)"
mkdir -p "$work/m/data/projects"

xfs=$(loop "$(image xfs.img 320M)")
mkfs.xfs -q -f -L SCRATCH "$xfs"
mount "$xfs" "$(point scratch)"

btrfs=$(loop "$(image btrfs.img 160M)")
mkfs.btrfs -q -f -L POOL "$btrfs" >/dev/null
mount "$btrfs" "$(point pool)"
btrfs -q subvolume create "$work/m/pool/home" >/dev/null
umount "$work/m/pool"
mount -o subvol=home "$btrfs" "$(point home)"
mount -o subvol=home "$btrfs" "$(point home-again)"

sectors=$(loop --sector-size 2048 "$(image sectors.img 64M)")
mkfs.ext4 -q -F -L WIDE "$sectors"
mount "$sectors" "$(point wide)"

mkdir -p "$work/squash-content" && echo kestra >"$work/squash-content/readme"
mksquashfs "$work/squash-content" "$work/img/image.squashfs" -quiet -noappend >/dev/null
mount -t squashfs "$(loop "$work/img/image.squashfs")" "$(point image)"

mount --bind "$work/m/data/projects" "$(point projects)"

"$share" share "$work/share-calls" "$(point sshfs)" -f -o fsname=host:/export,subtype=sshfs &
sharePid=$!
for _ in $(seq 1 100); do grep -q " $work/m/sshfs " /proc/self/mountinfo && break; sleep 0.05; done

# udev's records of the volumes and of the root's device, as udev writes them where it runs:
# what the label and serial come from where the kernel does not answer them. A btrfs mount's
# device number is one the kernel makes up, so its device is found by the mount's source.
deviceNumbers() {
  awk '$3 ~ /^(7|254|8|259):/ { print $3 }' /proc/self/mountinfo
  awk '{ for (i = 7; $i != "-"; i++) ; print $(i + 2) }' /proc/self/mountinfo | grep '^/dev/' | sort -u |
    while read -r source; do
      [ -b "$source" ] && printf '%d:%d\n' "0x$(stat -c %t "$source")" "0x$(stat -c %T "$source")"
    done
}
# A device this namespace may not read (a virtual machine's root) is one udev reads where it
# runs: its record is the machine's own, else made of what the kernel answers of its file
# system (as blkid -o udev would write it) while the ioctls are still there.
kernelRecord() {
  local point type
  read -r point type < <(awk -v number="$1" '$3 == number { for (i = 7; $i != "-"; i++) ; print $5, $(i + 1); exit }' \
    /proc/self/mountinfo)
  [ -n "$point" ] || return 1
  perl - "$point" "$type" <<'EOF'
my ($point, $type) = @ARGV;
open(my $volume, '<', $point) or exit 1;
my $label = "\0" x 256;
ioctl($volume, 0x81009431, $label) or exit 1; # FS_IOC_GETFSLABEL
$label =~ s/\0.*//s;
my $uuid = "\0" x 17;
$uuid = ioctl($volume, 0x80111500, $uuid) && ord($uuid) == 16 ? unpack('H*', substr($uuid, 1, 16)) : ''; # FS_IOC_GETFSUUID
$uuid = '' if $uuid =~ /^0*$/;
$uuid =~ s/^(.{8})(.{4})(.{4})(.{4})/$1-$2-$3-$4-/;
if ($label ne '') {
  print 'E:ID_FS_LABEL=', $label =~ s/\s/_/gr, "\n";
  print 'E:ID_FS_LABEL_ENC=', $label =~ s/([^0-9A-Za-z#+\-.:=@_\x80-\xff])/sprintf('\\x%02x', ord $1)/ger, "\n";
}
print "E:ID_FS_UUID=$uuid\nE:ID_FS_UUID_ENC=$uuid\n" if $uuid ne '';
print "E:ID_FS_TYPE=$type\nE:ID_FS_USAGE=filesystem\n";
EOF
}
for number in $(deviceNumbers | sort -u); do
  name=$(sed -n 's/^DEVNAME=//p' "/sys/dev/block/$number/uevent" 2>/dev/null)
  [ -n "$name" ] && [ -b "/dev/$name" ] || continue
  file=/run/udev/data/b$number
  if record=$(blkid -o udev -p "/dev/$name" 2>/dev/null); then
    sed 's/^/E:/' <<<"$record" >"$file"
  elif [ -n "$machineUdev" ] && [ -f "$machineUdev/b$number" ]; then
    cp "$machineUdev/b$number" "$file"
  elif ! kernelRecord "$number" >"$file"; then
    rm -f "$file"
  fi
done
# The programs timed get no descriptor of the bench's own.
[ -z "$machineUdev" ] || exec {machineUdevFd}<&-

# Extra tmpfs mounts, up to a count in all, under one tmpfs that one lazy unmount removes.
extra=0
addMounts() {
  [ -d "$work/many" ] || { mkdir -p "$work/many" && mount -t tmpfs -o size=1M kestra-many "$work/many"; }
  while [ "$extra" -lt "$1" ]; do
    extra=$((extra + 1))
    mkdir "$work/many/$extra"
    mount -t tmpfs -o size=64k none "$work/many/$extra"
  done
}

if [ $# -gt 0 ]; then
  # KESTRA_BENCH_MOUNTS=10000 profiles the many-mounts machine.
  addMounts "${KESTRA_BENCH_MOUNTS:-0}"
  "$@"
  exit
fi

# awk's sort of list[1..count] in place, and the middle of a sorted list.
sortAwk='
function sortList(list, count,   i, j, t) {
  for (i = 2; i <= count; i++)
    for (j = i; j > 1 && list[j - 1] > list[j]; j--) { t = list[j]; list[j] = list[j - 1]; list[j - 1] = t }
}
function middle(list, count) { return count % 2 ? list[(count + 1) / 2] : (list[count / 2] + list[count / 2 + 1]) / 2 }
function median(list, count) { sortList(list, count); return middle(list, count) }
'

# Rounds of hyperfine, each timing the pair of commands side by side, so that a change in the
# machine's load falls on both; the figure is the median of the rounds' ratios.
timeRatio() {
  local name=$1 first=$2 second=$3 round
  for round in 1 2 3 4 5; do
    hyperfine -N --style none --warmup 10 --runs 40 --export-csv "$work/$name-$round.csv" "$first" "$second" \
      >/dev/null 2>&1
  done
  awk -F, "$sortAwk"'
    FNR == 2 { first[++rounds] = $4 * 1000 }
    FNR == 3 { second[rounds] = $4 * 1000; ratio[rounds] = first[rounds] / second[rounds] }
    END { printf "%.3f %.3f %.2f\n", median(first, rounds), median(second, rounds), median(ratio, rounds) }
  ' "$work/$name"-*.csv
}

# Rounds of hyperfine timing kestdos, df and the floor side by side; for each of the three pairs
# the min, median and max over the rounds of its ratio.
threeWay() {
  local round
  for round in $(seq 1 9); do
    hyperfine -N --style none --warmup 10 --runs 40 --export-csv "$work/three-$round.csv" "$@" >/dev/null 2>&1
  done
  awk -F, "$sortAwk"'
    function spread(name, list, count) {
      sortList(list, count)
      printf "%-14s %.2f  (min %.2f, max %.2f)\n", name, middle(list, count), list[1], list[count]
    }
    FNR == 2 { k = $4; rounds++ }
    FNR == 3 { d = $4 }
    FNR == 4 { f = $4; kf[rounds] = k / f; kd[rounds] = k / d; df[rounds] = d / f
               kMs[rounds] = k * 1000; dMs[rounds] = d * 1000; fMs[rounds] = f * 1000 }
    END {
      spread("kestdos:floor", kf, rounds); spread("kestdos:df", kd, rounds); spread("df:floor", df, rounds)
      spread("kestdos ms", kMs, rounds); spread("df ms", dMs, rounds); spread("floor ms", fMs, rounds)
    }
  ' "$work"/three-*.csv
}

# The mount points kestdos gives letters, as its JSON document names them.
letteredPoints() {
  "$kestdos" /J | python3 -c 'import json, sys
print("\n".join(d["mountPoint"] for d in json.load(sys.stdin)["drives"] if d["state"] == "ready"))'
}

# The median of the largest resident set over 21 runs, in KB.
peak() {
  for _ in $(seq 1 21); do /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; done | sort -n | sed -n 11p
}

# kestdos /T against df -B1 in rounds of their own.
report() {
  local name=$1 timeGoal=$2 prefix=${3:-}
  read -r kestdosMs dfMs ratio < <(timeRatio "$name" "$prefix$kestdos /T" "${prefix}df -B1")
  printf '%-22s time %6.3f ms vs df -B1 %7.3f ms: %s (goal <= %s)\n' "$name" "$kestdosMs" "$dfMs" "$ratio" "$timeGoal"
}

memory() {
  local goal=$1 kestdosKb dfKb
  kestdosKb=$(peak "$kestdos" /T)
  dfKb=$(peak df -B1)
  printf '%-22s %5d KB vs df -B1 %5d KB: %s (goal <= %s)\n' "peak memory" "$kestdosKb" "$dfKb" \
    "$(awk -v a="$kestdosKb" -v b="$dfKb" 'BEGIN { printf "%.2f", a / b }')" "$goal"
}

echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), Linux $(uname -r)"
echo "drives kestdos /T shows: $("$kestdos" /T | grep -c '^  [C-Z]:')  mount table lines: $(wc -l </proc/self/mountinfo)"
mapfile -t points < <(letteredPoints)
floorCommand="$floor"
# Quoted as hyperfine splits a command: a mount point may hold a blank.
for point in "${points[@]}"; do floorCommand+=" $(printf '%q' "$point")"; done
threeWay "$kestdos /T" "df -B1" "$floorCommand"
memory 1.2
report "without kernel ids" 1.3 "$withoutIds "
read -r tableMs _ tableRatio < <(timeRatio table "$survey --table-only" "df -B1")
printf '%-22s %.3f ms: %s of df -B1 (the least a survey costs)\n' "mount table alone" "$tableMs" "$tableRatio"

for count in 2000 10000; do
  addMounts "$count"
  report "+$count tmpfs" "$([ "$count" = 2000 ] && echo 0.4 || echo 0.3)"
done
umount -l "$work/many"

"$top/bench/window/run.sh" "$build" | grep -A1 "first damage"
