#!/usr/bin/env bash
# Rips a generated image with vexcord-cli (WAV, FLAC level 5 with and without verifying,
# MP3 VBR V2) and, in the same run, with cd-paranoia -Z piped into flac -5 (with -V and
# without) and lame -V2; prints wall time, CPU time and peak memory of each.
# Usage: bench/rip_vs_pipes.sh [MINUTES] (default 60).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VEXCORD_BUILD_DIR:-$root/build}
minutes=${1:-60}
"$root/scripts/build" vexcord-cli make_bench_disc xacdda xa_secread vexcord_encoder_plugins >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
"$build/tools/make_bench_disc" "$work/disc.cue" "$minutes"
cli="$build/bin/vexcord-cli"
rip=(rip -d "$work/disc.cue" -t '<number>' --no-freedb --no-cdtext --quiet)

measure() { # name, command...
  local name=$1; shift
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" >/dev/null 2>"$work/err" ||
    { cat "$work/err"; return 1; }
  read -r wall user sys rss <"$work/time"
  printf '%-28s %8.2f s wall %8.2f s cpu %8d KiB peak\n' "$name" "$wall" "$(echo "$user + $sys" | bc)" "$rss"
}

echo "== $minutes minutes of audio"
measure "vexcord-cli rip WAV" "$cli" "${rip[@]}" -o "$work/wav" -e wav
measure "vexcord-cli rip FLAC -5" "$cli" "${rip[@]}" -o "$work/flac" -e flac -s "Level 5"
measure "vexcord-cli rip FLAC -5 no verify" "$cli" "${rip[@]}" -o "$work/flacnv" -e flac -s "No verify, level 5"
measure "vexcord-cli rip MP3 V2" "$cli" "${rip[@]}" -o "$work/mp3" -e mp3 -s "VBR V2"
measure "cd-paranoia -Z > WAV" cd-paranoia -Z -d "$work/disc.cue" -w 1- "$work/p.wav"
measure "cd-paranoia -Z | flac -5 -V" sh -c "cd-paranoia -Z -d '$work/disc.cue' -w 1- - | flac -5 -V -s -f -o '$work/p.flac' -"
measure "cd-paranoia -Z | flac -5" sh -c "cd-paranoia -Z -d '$work/disc.cue' -w 1- - | flac -5 -s -f -o '$work/p.flac' -"
measure "cd-paranoia -Z | lame -V2" sh -c "cd-paranoia -Z -d '$work/disc.cue' -w 1- - | lame --quiet -V2 - '$work/p.mp3'"
