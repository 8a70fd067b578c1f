#!/usr/bin/env bash
# The screen capture tool's grabs (bench_capture) on Xvfb screens of 1600 x 1000 and
# 3840 x 2160, beside ImageMagick's `import -window root -depth 8 rgb:-` on the same
# server, both ending with the screen's pixels in memory (the peer's write of them to
# a pipe counted). Targets: the full-screen capture at most 1.0 times the peer; a
# window capture (list, lookup and Composite picture of an 800 x 600 window) under
# 30 ms; our peak memory growth at most one screen image plus one display part.
set -euo pipefail
if [ "${1:-}" = "--inner" ]; then
  # On the virtual display: our benchmark, then the peer.
  source "$(dirname "$0")/../../peer.bash"
  out=$2
  "$build/bench/bench_capture" --benchmark_format=json --benchmark_out="$out/ours.json" \
    --benchmark_out_format=json --benchmark_repetitions="${LV_BENCH_REPETITIONS:-5}" >/dev/null
  import_root() { import -window root -depth 8 rgb:- | cat >/dev/null; }
  peer_median_ms import_root > "$out/peer.txt"
  exit 0
fi
source "$(dirname "$0")/../../peer.bash"
peer_require bench_capture import imagemagick
command -v xvfb-run >/dev/null || { echo "$(basename "$0"): xvfb-run missing (package xvfb)"; exit 1; }

for size in 1600x1000 3840x2160; do
  mkdir -p "$work/$size"
  xvfb-run -a -s "-screen 0 ${size}x24" env QT_QPA_PLATFORM=xcb LV_BUILD_DIR="$build" \
    bash "$0" --inner "$work/$size"
done

python3 - "$work" <<'PY'
import json, os, sys
from benchrow import ratio_row, bound_row
work = sys.argv[1]
print("Screen capture under Xvfb, ms (medians)")
for size in ("1600x1000", "3840x2160"):
    runs = json.load(open(os.path.join(work, size, "ours.json")))['benchmarks']
    def median(name, key='real_time'):
        rows = [b for b in runs if b['name'].split('/')[0] == name]
        med = [b[key] for b in rows if b.get('aggregate_name') == 'median']
        return med[0] if med else rows[0][key]
    def largest(name, key):
        return max(b[key] for b in runs if b['name'].split('/')[0] == name and b.get('run_type') == 'iteration')
    full = median('BM_CaptureFullScreen')
    window = median('BM_CaptureWindow')
    peer = float(open(os.path.join(work, size, "peer.txt")).read())
    peak = largest('BM_CaptureFullScreen', 'peak_mb_above_source')
    image = median('BM_CaptureFullScreen', 'image_mb')
    print(f"  {size}: full screen ours {full:7.2f}   import {peer:7.2f}   ours/peer {full / peer:5.2f}  target <= 1.0")
    print(f"  {size}: window capture 800 x 600 ours {window:7.2f}   target < 30")
    print(f"  {size}: peak memory growth {peak:.1f} MB, bound {2 * image:.1f} MB (one screen image and one part)")
    ratio_row(f"full-screen capture {size}", full, peer, "import -window root")
    bound_row(f"window capture 800 x 600 at {size}", window, "ms", 30)
    bound_row(f"full-screen capture peak memory {size}", peak, "MB", 2 * image)
PY
