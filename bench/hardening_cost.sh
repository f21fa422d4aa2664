#!/usr/bin/env bash
# What the hardening flags cost: rips one generated image with the hardened build and with
# one built with -DVEXCORD_HARDEN=OFF, alternating RUNS times per case; prints the median
# wall time of each, their ratio and the peak memory.
# Usage: bench/hardening_cost.sh UNHARDENED-BUILD-FOLDER [MINUTES] [RUNS]  (defaults 20, 5)
# Make the other build with:
#   cmake -S . -B /tmp/nohard -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXCORD_HARDEN=OFF \
#     -DVEXCORD_BUILD_GUI=OFF -DVEXCORD_BUILD_TESTS=OFF -DVEXCORD_BUILD_BENCH=OFF
#   cmake --build /tmp/nohard --target vexcord-cli xacdda xa_secread vexcord_encoder_plugins
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VEXCORD_BUILD_DIR:-$root/build}
other=$(cd "$1" && pwd)
minutes=${2:-20}
runs=${3:-5}
"$root/scripts/build" vexcord-cli make_bench_disc xacdda xa_secread vexcord_encoder_plugins >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
"$build/tools/make_bench_disc" "$work/disc.cue" "$minutes"

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
run() { # cli, arguments...; prints "seconds peak-KiB"
  local cli=$1
  shift
  rm -rf "$work/out"
  /usr/bin/time -f "%e %M" -o "$work/time" "$cli" rip -d "$work/disc.cue" -o "$work/out" \
    -t '<number>' --no-freedb --no-cdtext --no-accuraterip --no-log --quiet "$@" >/dev/null
  cat "$work/time"
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores, ${minutes} min disc, $runs runs"
printf '%-28s %10s %10s %7s %12s %12s\n' case hardened plain ratio "peak KiB h" "peak KiB p"
while IFS='|' read -r name args; do
  : >"$work/h"
  : >"$work/p"
  for ((i = 0; i < runs; i++)); do
    # shellcheck disable=SC2086
    run "$build/bin/vexcord-cli" $args >>"$work/h"
    # shellcheck disable=SC2086
    run "$other/bin/vexcord-cli" $args >>"$work/p"
  done
  h=$(cut -d' ' -f1 "$work/h" | median)
  p=$(cut -d' ' -f1 "$work/p" | median)
  hm=$(cut -d' ' -f2 "$work/h" | sort -n | tail -1)
  pm=$(cut -d' ' -f2 "$work/p" | sort -n | tail -1)
  printf '%-28s %9.2fs %9.2fs %7.3f %12s %12s\n' "$name" "$h" "$p" "$(echo "$h / $p" | bc -l)" "$hm" "$pm"
done <<'EOF'
WAV|-e wav
FLAC|-e flac
MP3 LAME V2|-e mp3 -s 2
WAV, error recovery mode 4|-e wav --read-mode 4
EOF
