#!/usr/bin/env bash
# One segment of an adjustment-mask stroke on a 6000 x 4000 mask against OpenCV, at
# one thread count for both (LV_BENCH_THREADS, by default all cores;
# cv2.setNumThreads the same): 200 pixels at radius 150 and hardness 0 drawn,
# softened over their neighbourhood and copied back, against cv2.line of the same
# width on that region, a GaussianBlur of the same extent, the tone table through
# cv2.LUT and the copy; then the peak memory of an enabled mask against four Alpha8
# images of the photo. Ratios are ours / peer: below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
py=/usr/bin/python3
[ -x "$build/bench/bench_maskstroke" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
peer_opencv_threads

ours_run bench_maskstroke
segment=$(ours_ms BM_Segment)
memory=$(ours_peak BM_PeakEnabledMask)

peer=$("$py" - "$threads" "$(dirname "$0")/../kernels" <<'PY'
import sys
import cv2
import numpy as np
threads = int(sys.argv[1])
sys.path.insert(0, sys.argv[2])
from opencv_peer import median_ms
cv2.setNumThreads(threads)
width, height, radius = 6000, 4000, 150.0
blur = radius           # hardness 0: fully soft
core = radius - blur / 2
path = np.zeros((height, width), np.uint8)
soft = np.zeros((height, width), np.uint8)
t = np.arange(256) / 255.0
tone = np.round(255 * np.where(t < 0.5, 4 * t ** 3, 1 - (-2 * t + 2) ** 3 / 2)).astype(np.uint8)
state = {'x': 1000}

def segment():
    x = state['x']
    state['x'] = x + 200 if x < 4600 else 1000
    grow_b = int(2 * blur + core) + 1
    grow_a = int(blur + core) + 1
    x0, x1, y0, y1 = max(0, x - grow_b), min(width, x + 200 + grow_b), max(0, 2000 - grow_b), min(height, 2000 + grow_b)
    region = path[y0:y1, x0:x1]
    cv2.line(region, (x - x0, 2000 - y0), (x + 200 - x0, 2000 - y0), 255, int(2 * core), cv2.LINE_AA)
    k = 2 * int(blur) + 1
    piece = cv2.LUT(cv2.GaussianBlur(region, (k, k), 0), tone)
    a0, a1, b0, b1 = max(0, x - grow_a), min(width, x + 200 + grow_a), max(0, 2000 - grow_a), min(height, 2000 + grow_a)
    soft[b0:b1, a0:a1] = piece[b0 - y0:b1 - y0, a0 - x0:a1 - x0]

print(median_ms(segment))
PY
)

"$py" - "$threads" "$segment" "$peer" "$memory" <<'PY'
import sys
threads = sys.argv[1]
segment, peer = float(sys.argv[2]), float(sys.argv[3])
peak, image = (float(x) for x in sys.argv[4].split())
print(f"6000 x 4000 mask, {threads} threads")
print(f"{'one segment (200 px, r 150)':<30}{segment:9.1f} ms   {'line + GaussianBlur + LUT':<28}{peer:9.1f} ms   ours / peer = {segment / peer:5.2f}   (budget 16 ms)")
budget = image  # four Alpha8 images are one ARGB image of the photo
print(f"peak of an enabled mask: {peak:.0f} MB above the start; budget {budget:.0f} MB (4 Alpha8 images of the photo)")
from benchrow import ratio_row, bound_row
ratio_row("one mask segment (200 px, r 150)", segment, peer, "cv2 line + GaussianBlur + LUT")
bound_row("one mask segment (200 px, r 150)", segment, "ms", 16)
bound_row("peak memory of an enabled mask", peak, "MB", budget)
PY
