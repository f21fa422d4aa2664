#!/usr/bin/env bash
# Rips a generated image with vexcord-cli and, in the same run, with the reference tools
# (cd-paranoia piped into flac, lame and opusenc), alternating ours and theirs RUNS times;
# prints median wall time, the ratio ours/reference and peak memory (largest RSS of any
# process of the run) of each pair.
# Usage: bench/rip_vs_pipes.sh [MINUTES] [RUNS]   (defaults 20 and 3)
# Set VEXCORD_COPY_MODE (on-the-fly, track-at-once, single) to bench another copy mode.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VEXCORD_BUILD_DIR:-$root/build}
minutes=${1:-20}
runs=${2:-3}
mode=${VEXCORD_COPY_MODE:-on-the-fly}
"$root/scripts/build" vexcord-cli make_bench_disc xacdda xa_secread vexcord_encoder_plugins >/dev/null
for tool in cd-paranoia flac lame opusenc bc; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/setup-deps installs it)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
"$build/tools/make_bench_disc" "$work/disc.cue" "$minutes"
cli="$build/bin/vexcord-cli"
disc="$work/disc.cue"
rip="'$cli' rip -d '$disc' -t '<number>' --no-freedb --no-cdtext --quiet --mode $mode"

# name | ours | reference (shell text; OUT is a fresh output folder)
cases=(
  "WAV vs cd-paranoia -Z|$rip -o \$OUT -e wav|cd-paranoia -Z -d $disc -w 1- \$OUT/p.wav"
  "WAV vs cd-paranoia -Z + fsync|$rip -o \$OUT -e wav|cd-paranoia -Z -d $disc -w 1- \$OUT/p.wav && sync \$OUT/p.wav"
  "WAV vs cp of the BIN|$rip -o \$OUT -e wav|cp $work/disc.bin \$OUT/copy.bin"
  "FLAC -5 verified vs flac -5 -V|$rip -o \$OUT -e flac -s 'Level 5 (default)'|cd-paranoia -Z -d $disc -w 1- - | flac -5 -V -s -f -o \$OUT/p.flac -"
  "FLAC -5 no verify vs flac -5|$rip -o \$OUT -e flac -s 'No verify, level 5'|cd-paranoia -Z -d $disc -w 1- - | flac -5 -s -f -o \$OUT/p.flac -"
  "MP3 V2 vs lame -V2|$rip -o \$OUT -e mp3 -s 'VBR V2 (~190 kbit/s)'|cd-paranoia -Z -d $disc -w 1- - | lame --quiet -V2 - \$OUT/p.mp3"
  "Opus 128 vs opusenc 128|$rip -o \$OUT -e opus -s '128 kbit/s'|cd-paranoia -Z -d $disc -w 1- - | opusenc --quiet --bitrate 128 - \$OUT/p.opus"
  "read mode 3 vs cd-paranoia|$rip -o \$OUT -e wav --read-mode 3|cd-paranoia -d $disc -w 1- \$OUT/p.wav"
)

measure() { # file-prefix, shell text
  local out="$work/out"
  rm -rf "$out"
  mkdir -p "$out"
  # Nobody waits for what the run before left unwritten (cd-paranoia, flac and cp write
  # without syncing; we sync every finished file).
  sync
  OUT=$out /usr/bin/time -f "%e %M" -o "$work/time" sh -c "OUT=$out; $2" >/dev/null 2>"$work/err" ||
    { cat "$work/err"; exit 1; }
  cat "$work/time" >>"$1"
}
median() { sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
peak() { sort -n | tail -1; }

# The first run of a fresh cache learns FFmpeg's encoders; people rip with a warm cache.
"$cli" encoders >/dev/null
echo "== $minutes minutes of audio, copy mode $mode, $runs runs each, alternating; $(nproc) cores"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for i in $(seq "$runs"); do
  n=0
  for c in "${cases[@]}"; do
    IFS='|' read -r name ours ref <<<"$c"
    measure "$work/ours.$n" "$ours"
    measure "$work/ref.$n" "$ref"
    n=$((n + 1))
  done
done
printf '%-32s %9s %9s %7s %10s %10s\n' "case" "ours s" "ref s" "ratio" "ours KiB" "ref KiB"
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r name _ <<<"$c"
  o=$(cut -d' ' -f1 "$work/ours.$n" | median)
  r=$(cut -d' ' -f1 "$work/ref.$n" | median)
  printf '%-32s %9.2f %9.2f %7.2f %10d %10d\n' "$name" "$o" "$r" "$(echo "scale=3; $o / $r" | bc)" \
    "$(cut -d' ' -f2 "$work/ours.$n" | peak)" "$(cut -d' ' -f2 "$work/ref.$n" | peak)"
  n=$((n + 1))
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
