#!/usr/bin/env bash
# The lasso and the brush of the Cutout tab (bench_cutoutstrokes, 6000 x 4000 photo
# in the tab at fit zoom) beside python3-opencv. The lasso's application of a
# 2000-point outline (copy of the mask, antialiased fill, tent feathering of the
# whole mask of radius 4, on the GUI thread) beside cv2.fillPoly (LINE_AA) followed
# by cv2.blur of the same radius (9 x 9 box) on a copy of the same 255 mask, with
# all threads; cv2 on one thread is printed beside it. Targets: lasso at most 1.0x
# the peer; a brush segment of radius 60 painted and patched into the preview below
# 8 ms; the peak memory growth of a stroke and of an application at most two mask
# pairs.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_cutoutstrokes python3 python3
py=/usr/bin/python3
peer_opencv_threads

export LV_BENCH_DIR=$build/bench-data/cutout
mkdir -p "$LV_BENCH_DIR"
ours_run bench_cutoutstrokes

opencv=$("$py" - "$LV_BENCH_DIR/cutoutstrokes_outline.txt" "$threads" <<'PY'
import statistics, sys, time
import cv2
import numpy as np
lines = open(sys.argv[1]).read().split('\n')
w, h = (int(v) for v in lines[0].split())
points = np.array([[int(v) for v in l.split()] for l in lines[1:] if l.strip()], np.int32).reshape(-1, 1, 2)
mask = np.full((h, w), 255, np.uint8)
def apply_ms(threads):
    cv2.setNumThreads(threads)
    def once():
        hard = mask.copy()
        cv2.fillPoly(hard, [points], 0, lineType=cv2.LINE_AA)
        return cv2.blur(hard, (9, 9))
    once()
    times = []
    for _ in range(7):
        start = time.perf_counter()
        once()
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)
print('%.2f %.2f' % (apply_ms(int(sys.argv[2])), apply_ms(1)))
PY
)

python3 - "$work/ours.json" "$threads" $opencv <<'PY'
import json, sys
from benchrow import ratio_row, bound_row
runs = json.load(open(sys.argv[1]))['benchmarks']
threads = sys.argv[2]
peer, peer_one = float(sys.argv[3]), float(sys.argv[4])
def ms(name):
    mine = [b for b in runs if b['name'].startswith(name + '/')]
    medians = [b['real_time'] for b in mine if b['name'].endswith('_median')]
    return (medians or [b['real_time'] for b in mine if b.get('run_type', 'iteration') == 'iteration'])[0]
def figure(name, key):
    return max((b[key] for b in runs if b['name'].startswith(name) and key in b and b.get('run_type') == 'iteration'),
               default=0)
lasso = ms('BM_CutoutLassoApply/2000')
segment = ms('BM_CutoutBrushSegment/0')
repainted = ms('BM_CutoutBrushSegment/1')
print(f"Cutout lasso and brush on a 6000 x 4000 photo, ms (medians)")
print(f"  lasso, 2000 points applied   ours {lasso:8.1f}   fillPoly + blur {peer:8.1f} ({threads} threads), "
      f"{peer_one:8.1f} (1 thread)   ours/peer {lasso / peer:5.2f}")
print(f"  brush segment, radius 60 at zoom {figure('BM_CutoutBrushSegment/0', 'zoom'):.3f} "
      f"({figure('BM_CutoutBrushSegment/0', 'radiusPx'):.0f} px): {segment:.3f}, with its repaint {repainted:.3f}")
ratio_row("lasso outline of 2000 points applied, 6000 x 4000", lasso, peer, "cv2.fillPoly + cv2.blur, %s threads" % threads)
bound_row("brush segment of radius 60 painted and patched at fit zoom, 6000 x 4000", segment, "ms", 8)
bound_row("peak memory growth of a brush stroke, 6000 x 4000", figure('BM_CutoutBrushSegment/0', 'peakMB'), "MB",
          figure('BM_CutoutBrushSegment/0', 'boundMB'))
bound_row("peak memory growth of a lasso application, 6000 x 4000", figure('BM_CutoutLassoApply', 'peakMB'), "MB",
          figure('BM_CutoutLassoApply', 'boundMB'))
PY
