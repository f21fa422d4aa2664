#!/usr/bin/env bash
# A 74-minute burn to the virtual recorder: wall time, peak memory (largest RSS) and whether
# the write ring ever ran empty once writing had begun, on an idle machine and on one kept
# busy by two CPU hogs.
# Usage: bench/burn_virtual.sh [MINUTES] [RUNS]   (defaults 74 and 2)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VEXCORD_BUILD_DIR:-$root/build}
minutes=${1:-74}
runs=${2:-2}
"$root/scripts/build" vexcord-cli xacdda vexcord_encoder_plugins >/dev/null
work=$(mktemp -d)
hogs=()
cleanup() { for p in "${hogs[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
cli="$build/bin/vexcord-cli"

# Tracks of about four minutes, together the wanted length.
tracks=$(( (minutes * 60 + 239) / 240 ))
per=$(( minutes * 60 / tracks ))
files=()
for i in $(seq "$tracks"); do
  ffmpeg -v error -f lavfi -i "sine=frequency=$((200 + i * 30)):duration=$per" \
    -f lavfi -i "anoisesrc=d=$per:c=pink:a=0.05" \
    -filter_complex "[0:a][1:a]amix=inputs=2,aformat=sample_fmts=s16:channel_layouts=stereo" \
    -ar 44100 "$work/t$i.wav"
  files+=("$work/t$i.wav")
done

burn() { # label
  rm -f "$work"/disc.*
  local t0 t1 empty
  t0=$(date +%s.%N)
  /usr/bin/time -f "%M" -o "$work/mem" "$cli" burn -r "virtual:$work/disc?media=cdr&minutes=80" \
    --cdtext --json "${files[@]}" > "$work/out"
  t1=$(date +%s.%N)
  empty=$(grep -o '"ringRanEmpty":[a-z]*' "$work/out" | cut -d: -f2)
  printf '%-8s %8.2f s %8d KiB  ring ran empty: %s\n' "$1" "$(echo "$t1 - $t0" | bc)" \
    "$(cat "$work/mem")" "$empty"
}

echo "== $minutes minutes in $tracks tracks, CD-Text on; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
for r in $(seq "$runs"); do
  burn idle
  for _ in 1 2; do (while :; do :; done) & hogs+=($!); done
  burn loaded
  for p in "${hogs[@]}"; do kill "$p" 2>/dev/null || true; done
  hogs=()
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
