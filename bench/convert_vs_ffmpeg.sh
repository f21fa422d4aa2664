#!/usr/bin/env bash
# Wall time and peak memory of `vexcord-cli convert` (FLAC to MP3 VBR V2) with one and two
# jobs, beside the ffmpeg program with LAME at the same quality one file at a time and two
# at a time. The four cases alternate within each run.
# Usage: bench/convert_vs_ffmpeg.sh [FILES] [SECONDS] [RUNS]   (defaults 20, 180 and 2)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VEXCORD_BUILD_DIR:-$root/build}
files=${1:-20}
seconds=${2:-180}
runs=${3:-2}
"$root/scripts/build" vexcord-cli vexcord-ffmpeg-encoders vexcord_encoder_plugins >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
cli="$build/bin/vexcord-cli"
"$cli" settings set b3c false >/dev/null # no completion sound

mkdir -p "$work/in"
for i in $(seq "$files"); do
  # Music-like: a few tones that move, and some noise.
  ffmpeg -v error -f lavfi -i "aevalsrc=0.3*sin(2*PI*(110+$i*7)*t)*sin(0.5*t)+0.2*sin(2*PI*(440+$i*13)*t)+0.1*sin(2*PI*1250*t*(1+0.01*sin(t))):s=44100:d=$seconds|0.25*sin(2*PI*(165+$i*5)*t)+0.15*sin(2*PI*660*t):s=44100:d=$seconds" \
    -f lavfi -i "anoisesrc=d=$seconds:c=pink:a=0.05:r=44100" \
    -filter_complex "[0:a][1:a]amix=inputs=2:normalize=0,aformat=sample_fmts=s16:channel_layouts=stereo" \
    -c:a flac "$work/in/track$i.flac"
done

clock() { date +%s.%N; }
elapsed() { echo "$2 - $1" | bc; }

vexcord() { # jobs
  rm -rf "$work/out" && mkdir -p "$work/out"
  local t0 t1
  t0=$(clock)
  /usr/bin/time -f "%M" -o "$work/mem" "$cli" convert -e mp3 -s "VBR V2" --quiet --jobs "$1" \
    -o "$work/out" "$work/in" >/dev/null
  t1=$(clock)
  echo "$(elapsed "$t0" "$t1") $(cat "$work/mem")"
}

ffmpeg_files() { # at once
  rm -rf "$work/out" && mkdir -p "$work/out"
  local t0 t1
  t0=$(clock)
  ls "$work/in" | xargs -P "$1" -I{} ffmpeg -v error -y -i "$work/in/{}" -c:a libmp3lame \
    -q:a 2 "$work/out/{}.mp3"
  t1=$(clock)
  elapsed "$t0" "$t1"
}

echo "== $files files of $seconds s, FLAC to MP3 VBR V2; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-4s %16s %16s %14s %14s\n' run "vexcord -j1 s/KiB" "vexcord -j2 s/KiB" "ffmpeg x1 s" "ffmpeg x2 s"
for r in $(seq "$runs"); do
  a=$(vexcord 1)
  b=$(ffmpeg_files 1)
  c=$(vexcord 2)
  d=$(ffmpeg_files 2)
  printf '%-4s %16s %16s %14s %14s\n' "$r" "${a// //}" "${c// //}" "$b" "$d"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
