#!/usr/bin/env bash
# The media player against the ffmpeg tool on the same cores (LV_BENCH_CORES, by
# default the first two; the decoders get as many threads):
#   decoding and converting a 10 s 1080p H.264 clip to BGRA (bench_mediaplayer's
#     BM_DecodeConvert) beside `ffmpeg -threads N -i clip -pix_fmt bgra -f null -`
#     (target: our speed at least 0.9 times the tool's);
#   opening the clip until its first picture (BM_OpenToFirstFrame) beside
#     `ffmpeg -i clip -frames:v 1 -f null -` (target: at most 1.2 times + 20 ms; the
#     tool's time includes starting the program);
#   playing a 10 s 1080p60 clip in real time into the raster output: pictures
#     dropped (target 0 on two cores), CPU time and peak memory.
# The clips are made once and kept in the build tree (bench-data/mediaplayer/).
set -euo pipefail
source "$(dirname "$0")/../peer.bash"
peer_require bench_mediaplayer ffmpeg ffmpeg

cores=${LV_BENCH_CORES:-$(bench_cores 2)}
count=$(taskset -c "$cores" nproc)
export LV_BENCH_THREADS=$count
export LV_BENCH_FOLDER=${LV_BENCH_FOLDER:-$build/bench-data/mediaplayer}
mkdir -p "$LV_BENCH_FOLDER"
on() { taskset -c "$cores" "$@"; }

make_clip() { # name rate
  [ -s "$LV_BENCH_FOLDER/$1" ] && return
  echo "making $1 (once)"
  ffmpeg -v error -nostdin -y -f lavfi -i "testsrc2=s=1920x1080:r=$2:d=10" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=10" \
    -c:v libx264 -preset veryfast -crf 20 -g $(( $2 * 2 )) -pix_fmt yuv420p -c:a aac "$LV_BENCH_FOLDER/$1"
}
make_clip clip1080.mp4 30
make_clip clip1080p60.mp4 60

on "$build/bench/bench_mediaplayer" --benchmark_format=json --benchmark_out="$work/ours.json" \
  --benchmark_out_format=json >/dev/null

clip=$LV_BENCH_FOLDER/clip1080.mp4
peer_decode=$(peer_median_ms on ffmpeg -v error -nostdin -threads "$count" -i "$clip" -an -pix_fmt bgra -f null -)
peer_first=$(peer_median_ms on ffmpeg -v error -nostdin -threads "$count" -i "$clip" -frames:v 1 -f null -)

python3 - "$work/ours.json" "$peer_decode" "$peer_first" "$cores" "$count" <<'PY'
import json, sys
from benchrow import ratio_row, bound_row
runs = {b['name'].split('/')[0]: b for b in json.load(open(sys.argv[1]))['benchmarks']}
peer_decode, peer_first = float(sys.argv[2]), float(sys.argv[3])
cores, count = sys.argv[4], sys.argv[5]
decode = runs['BM_DecodeConvert']['real_time']
first = runs['BM_OpenToFirstFrame']['real_time']
play = runs['BM_RealTime1080p60']
print(f"Media player against the ffmpeg tool on cores {cores} ({count} decoder threads)")
print(f"  decode + convert to BGRA, 10 s 1080p:  ours {decode:8.1f} ms   ffmpeg {peer_decode:8.1f} ms   "
      f"speed ratio {peer_decode / decode:5.2f} (target >= 0.9)")
print(f"  open to first picture:                 ours {first:8.1f} ms   ffmpeg {peer_first:8.1f} ms   "
      f"ratio {first / peer_first:5.2f} (target <= 1.2 x + 20 ms: {1.2 * peer_first + 20:.1f} ms)")
print(f"  real-time play of 10 s 1080p60, raster output: {int(play['presented'])} shown, "
      f"{int(play['dropped'])} dropped (target 0), CPU {play['cpu_s']:.2f} s, peak RSS {play['peak_rss_mb']:.0f} MB")
# A speed at least 0.9 times ffmpeg's is a time at most 1 / 0.9 times its time.
ratio_row("decode + convert to BGRA, 10 s 1080p", decode, peer_decode, "ffmpeg -f null (speed >= 0.9)",
          target=round(1 / 0.9, 3))
bound_row("open to first picture, within 1.2 x ffmpeg's + 20 ms", first, "ms", 1.2 * peer_first + 20)
bound_row("real-time play of 10 s 1080p60, frames dropped", play['dropped'], "frames", 0)
PY
