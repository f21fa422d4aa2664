#!/usr/bin/env bash
# Sound-card playback: the time from play to the first buffer handed to the device on a
# simulated drive (reads taking 0 and 20 ms more), and the CPU use of `vexcord-cli play`
# playing a disc in real time into the null output, beside ffmpeg pumping the same audio in
# real time (-re) to nowhere; the two alternate RUNS times. Prints the load average first.
# Usage: bench/play_bench.sh [MINUTES] [RUNS]   (defaults 1 and 2)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VEXCORD_BUILD_DIR:-$root/build}
minutes=${1:-1}
runs=${2:-2}
"$root/scripts/build" vexcord-cli make_bench_disc xacdda bench_playback_start >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
"$build/tools/make_bench_disc" "$work/disc.cue" "$minutes" >/dev/null
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
"$build/bin/bench_playback_start" "$work/disc.cue" 0 20
"$build/bin/bench_playback_start" "$work/disc.cue" 20 20

cpu() { # label, command...
  local label=$1; shift
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" >/dev/null 2>&1
  read -r wall user sys rss <"$work/time"
  printf '%-28s wall %6.1f s  cpu %5.2f s  %5.2f %% of a core  peak %d MB\n' "$label" "$wall" \
    "$(echo "$user + $sys" | bc)" "$(echo "($user + $sys) * 100 / $wall" | bc -l)" "$((rss / 1024))"
}
for run in $(seq "$runs"); do
  VEXCORD_AUDIO_OUT=null VEXCORD_NULL_AUDIO_PACE=1 \
    cpu "vexcord-cli play (run $run)" "$build/bin/vexcord-cli" play -d "sim:$work/disc.cue"
  cpu "ffmpeg -re pump (run $run)" ffmpeg -v error -re -f s16le -ar 44100 -ac 2 \
    -i "$work/disc.bin" -f s16le -y /dev/null
done
