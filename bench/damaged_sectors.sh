#!/usr/bin/env bash
# Unreadable sectors on the emulated drive (each read taking DELAY ms, as a real drive's
# do): failed reads and wall time of ours (read modes 2, 3 and 4, keeping the best copy)
# beside cd-paranoia on the same track, for 1, 3 and 30 bad sectors, alternating RUNS times.
# Usage: bench/damaged_sectors.sh [DELAY_MS] [RUNS]   (defaults 5 and 2)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VEXCORD_BUILD_DIR:-$root/build}
delay=${1:-5}
runs=${2:-2}
"$root/scripts/build" vexcord-cli xacdda xa_secread vexcord_encoder_plugins \
  vexcord_emulated_drive demo_disc >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
export LD_PRELOAD="$build/bin/libvexcord_emulated_drive.so"
export VEXCORD_EMU_DEVICE="$work/sr0" VEXCORD_EMU_IMAGE="$build/bin/demo-disc.cue"
export VEXCORD_EMU_DELAY_MS="$delay" VEXCORD_EMU_FAILED_READS="$work/failed"
# Track 2 of the demo disc is sectors 375-674.
declare -A bad=([1]=500 [3]=500-502 [30]=500-529)
median() { sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
echo "== track 2 of the demo disc, $delay ms a read, $runs runs each, alternating; $(nproc) cores"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
tools=("cd-paranoia" "mode 2" "mode 3" "mode 4")
for i in $(seq "$runs"); do
  for n in 1 3 30; do
    export VEXCORD_EMU_UNREADABLE=${bad[$n]}
    for t in "${!tools[@]}"; do
      rm -f "$work/failed" && rm -rf "$work/out" && mkdir -p "$work/out"
      if [ "$t" = 0 ]; then
        /usr/bin/time -f "%e" -o "$work/time" cd-paranoia -d "$work/sr0" -q 2 "$work/out/2.wav" \
          >/dev/null 2>&1 || true
      else
        /usr/bin/time -f "%e" -o "$work/time" "$build/bin/vexcord-cli" rip -d "$work/sr0" \
          --tracks 2 -e wav -t '<number>' -o "$work/out" --read-mode $((t + 1)) --keep-damaged \
          --no-freedb --no-cdtext --no-accuraterip --no-log --quiet >/dev/null 2>&1 || true
      fi
      # time says "Command exited with non-zero status" first when a track is damaged.
      echo "$(tail -n1 "$work/time") $(cat "$work/failed" 2>/dev/null || echo 0)" >>"$work/r.$n.$t"
    done
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-12s %-12s %14s %12s\n' "bad sectors" "reader" "failed reads" "wall (s)"
for n in 1 3 30; do
  for t in "${!tools[@]}"; do
    printf '%-12s %-12s %14s %12s\n' "$n" "${tools[$t]}" \
      "$(cut -d' ' -f2 "$work/r.$n.$t" | median)" "$(cut -d' ' -f1 "$work/r.$n.$t" | median)"
  done
done
