#!/usr/bin/env bash
# Peak memory (largest RSS, /usr/bin/time) of rips of a generated image in every copy mode
# and read mode, with the fast and the slow encoders; each case RUNS times, the largest
# figure kept.
# Usage: bench/rip_memory.sh [MINUTES] [RUNS]   (defaults 20 and 2)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VEXCORD_BUILD_DIR:-$root/build}
minutes=${1:-20}
runs=${2:-2}
"$root/scripts/build" vexcord-cli vexcord-ffmpeg-encoders make_bench_disc xacdda xa_secread \
  vexcord_encoder_plugins >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
"$build/tools/make_bench_disc" "$work/disc.cue" "$minutes"
cli="$build/bin/vexcord-cli"

# encoder|subformat
encoders=("wav|" "flac|Level 5 (default)" "mp3|VBR V2 (~190 kbit/s)" "opus|128 kbit/s")

peak() { # copy mode, read mode, encoder, subformat
  local best=0 kib
  for _ in $(seq "$runs"); do
    rm -rf "$work/out"
    mkdir -p "$work/out"
    /usr/bin/time -f "%M" -o "$work/time" "$cli" rip -d "$work/disc.cue" -t '<number>' \
      --no-freedb --no-cdtext --quiet -o "$work/out" --mode "$1" --read-mode "$2" -e "$3" \
      ${4:+-s "$4"} >/dev/null 2>"$work/err" || { cat "$work/err"; exit 1; }
    kib=$(cat "$work/time")
    [ "$kib" -gt "$best" ] && best=$kib
  done
  echo "$best"
}

echo "== $minutes minutes of audio, $runs runs a case, largest RSS in KiB; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "-- a cold start (no kept FFmpeg encoder list), WAV, read mode 0: $(rm -rf "$work/cache"; peak on-the-fly 0 wav '')"
"$cli" encoders >/dev/null
printf '%-14s %-5s' "copy mode" "read"
for e in "${encoders[@]}"; do printf ' %8s' "${e%%|*}"; done
echo
for mode in ${VEXCORD_COPY_MODES:-on-the-fly track-at-once single}; do
  for read in ${VEXCORD_READ_MODES:-0 1 2 3 4}; do
    printf '%-14s %-5s' "$mode" "$read"
    for e in "${encoders[@]}"; do
      printf ' %8d' "$(peak "$mode" "$read" "${e%%|*}" "${e#*|}")"
    done
    echo
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
