#!/usr/bin/env bash
# Latencies of the colour picker and the screen region recorder (bench_colorpicker)
# under Xvfb at 1600 x 1000; no peer does the same work, so their targets are bounds:
# one sample and its texts at zoom 1 under 2 ms; 300 recorder frames of 640 x 480
# captured and handed to the GIF writer under 10 ms on average and never over the
# 33 ms tick; the recorder's peak memory within the writer's workers' share. For
# reference, `ffmpeg -f x11grab -video_size 640x480 -framerate 30 -t 10` to a GIF is
# timed on the same server in the same run.
set -euo pipefail
if [ "${1:-}" = "--inner" ]; then
  source "$(dirname "$0")/../../peer.bash"
  out=$2
  "$build/bench/bench_colorpicker" --benchmark_format=json --benchmark_out="$out/ours.json" \
    --benchmark_out_format=json >/dev/null
  start=$(date +%s%N)
  ffmpeg -loglevel error -y -f x11grab -video_size 640x480 -framerate 30 -t 10 -i "$DISPLAY+80,60" \
    "$out/ffmpeg.gif" </dev/null
  end=$(date +%s%N)
  echo $(( (end - start) / 1000000 )) > "$out/ffmpeg_ms.txt"
  exit 0
fi
source "$(dirname "$0")/../../peer.bash"
peer_require bench_colorpicker ffmpeg ffmpeg
command -v xvfb-run >/dev/null || { echo "$(basename "$0"): xvfb-run missing (package xvfb)"; exit 1; }
xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb LV_BUILD_DIR="$build" bash "$0" --inner "$work"

python3 - "$work" <<'PY'
import json, os, sys
from benchrow import bound_row
work = sys.argv[1]
runs = json.load(open(os.path.join(work, "ours.json")))['benchmarks']
def row(name):
    return [b for b in runs if b['name'].split('/')[0] == name][0]
sample = row('BM_PickerSample')['real_time']
frames = row('BM_RecorderFrames300')
ffmpeg_ms = float(open(os.path.join(work, "ffmpeg_ms.txt")).read())
print("Colour picker and screen recorder under Xvfb 1600 x 1000")
print(f"  picker sample and texts at zoom 1: {sample:.3f} ms (target < 2)")
print(f"  recorder frame 640 x 480 to the writer: mean {frames['mean_ms']:.2f} ms (target < 10), "
      f"longest {frames['max_ms']:.2f} ms (target <= 33) over 300 frames")
print(f"  recorder peak memory growth {frames['peak_mb']:.1f} MB (bound {frames['bound_mb']:.1f} MB)")
print(f"  reference: ffmpeg x11grab 640x480 30 fps 10 s to GIF took {ffmpeg_ms:.0f} ms wall "
      f"({ffmpeg_ms / 300:.1f} ms per frame)")
bound_row("colour picker sample and texts at zoom 1", sample, "ms", 2)
bound_row("recorder frame 640 x 480 to the writer, mean", frames['mean_ms'], "ms", 10)
bound_row("recorder frame 640 x 480 to the writer, longest", frames['max_ms'], "ms", 33)
bound_row("recorder peak memory growth", frames['peak_mb'], "MB", frames['bound_mb'])
PY
