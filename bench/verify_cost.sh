#!/usr/bin/env bash
# What verification costs a rip: the same WAV rip of a generated image plain, with the
# AccurateRip checksums and the rip log, with test and copy, and with both, alternating
# RUNS times; prints median wall, user and system seconds of each and the ratio to plain.
# The lookup goes to a closed port on loopback, so only the local work is measured.
# Usage: bench/verify_cost.sh [MINUTES] [RUNS]   (defaults 20 and 3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VEXCORD_BUILD_DIR:-$root/build}
minutes=${1:-20}
runs=${2:-3}
"$root/scripts/build" vexcord-cli make_bench_disc xacdda xa_secread vexcord_encoder_plugins >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
"$build/tools/make_bench_disc" "$work/disc.cue" "$minutes"
rip=("$build/bin/vexcord-cli" rip -d "$work/disc.cue" -t '<number>' -e wav --no-freedb
  --no-cdtext --quiet --accuraterip-server 127.0.0.1:9)
names=("plain" "AccurateRip + log" "test and copy" "both")
flags=("--no-accuraterip --no-log" "--accuraterip --log" "--no-accuraterip --no-log --test-and-copy"
  "--accuraterip --log --test-and-copy")
median() { sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
echo "== $minutes minutes of audio, $runs runs each, alternating; $(nproc) cores"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for i in $(seq "$runs"); do
  for n in "${!names[@]}"; do
    rm -rf "$work/out" && mkdir -p "$work/out" && sync
    # shellcheck disable=SC2086
    /usr/bin/time -f "%e %U %S" -o "$work/time" "${rip[@]}" -o "$work/out" ${flags[$n]} >/dev/null
    cat "$work/time" >>"$work/t.$n"
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
plain=$(cut -d' ' -f1 "$work/t.0" | median)
for n in "${!names[@]}"; do
  wall=$(cut -d' ' -f1 "$work/t.$n" | median)
  user=$(cut -d' ' -f2 "$work/t.$n" | median)
  sys=$(cut -d' ' -f3 "$work/t.$n" | median)
  printf '%-20s wall %6.2f s  user %6.2f s  sys %6.2f s  wall/plain %.2f\n' "${names[$n]}" \
    "$wall" "$user" "$sys" "$(echo "$wall / $plain" | bc -l)"
done
