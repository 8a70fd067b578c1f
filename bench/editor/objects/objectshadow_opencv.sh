#!/usr/bin/env bash
# The shadow of a 3000 x 2000 object (drop shadow, radius 20, offset 20) over a
# generated 6000 x 4000 photo: what a repaint that rebuilds it costs beyond one that
# reuses the cached bitmap (bench_objectbase, on the GUI thread) against OpenCV's
# GaussianBlur of the same half-resolution bitmap (1600 x 1100, the silhouette
# 1500 x 1000 inside it; kernel 41, sigma 20 / 3) on one thread, as ours runs.
# Ratio ours / peer: at or below 1.0 we are as fast or faster. Then 200 shadowed
# objects repainted unchanged (target: under 16 ms) with the memory they hold beside
# their shadow bitmaps' bytes.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
py=/usr/bin/python3
peer_require bench_objectbase "$py" python3
peer_opencv_threads

ours_run bench_objectbase
rebuild=$(ours_ms BM_ShadowRebuild)
cached=$(ours_ms BM_ShadowCached)
repaint=$(ours_ms BM_Repaint200Unchanged)
memory=$(python3 - "$work/ours.json" <<'PY'
import json, sys
for b in json.load(open(sys.argv[1]))['benchmarks']:
    if b['name'].startswith('BM_Repaint200Unchanged') and b.get('aggregate_name') == 'median':
        print('%.1f %.1f' % (b['held_mb'], b['bitmaps_mb']))
        break
PY
)

cv_blur=$("$py" - <<'PY'
import statistics, time
import cv2
import numpy as np

cv2.setNumThreads(1)
bitmap = np.zeros((1100, 1600, 4), dtype=np.uint8)
bitmap[50:1050, 50:1550, 3] = 255

times = []
for _ in range(5):
    start = time.perf_counter()
    cv2.GaussianBlur(bitmap, (41, 41), 20 / 3)
    times.append((time.perf_counter() - start) * 1000)
print('%.2f' % statistics.median(times))
PY
)

"$py" - "$memory" <<PY
import sys
held, bitmaps = (float(x) for x in sys.argv[1].split())
rebuild = $rebuild - $cached
print(f"shadow rebuild, 3000 x 2000 object, radius 20: {rebuild:7.2f} ms (repaint {$rebuild:.1f} ms, cached {$cached:.1f} ms)")
print(f"cv2.GaussianBlur 1600 x 1100, kernel 41, 1 thread: {$cv_blur:7.2f} ms   ours / peer = {rebuild / $cv_blur:5.2f}")
print(f"200 shadowed objects repainted unchanged: {$repaint:.2f} ms (target: under 16 ms)")
from benchrow import ratio_row, bound_row
ratio_row("shadow rebuild, 3000 x 2000 object, radius 20", rebuild, $cv_blur, "cv2.GaussianBlur 1600 x 1100, kernel 41, 1 thread")
bound_row("200 shadowed objects repainted unchanged", $repaint, "ms", 16)
print(f"memory taken by their first paint: {held:.1f} MB; their shadow bitmaps: {bitmaps:.1f} MB")
PY
