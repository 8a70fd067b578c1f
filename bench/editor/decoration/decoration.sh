#!/usr/bin/env bash
# The drop shadow of a 6000 x 4000 picture at a blur radius of 600 (bench_decoration,
# on the calling thread) against OpenCV blurring the same silhouette's alpha with a
# Gaussian of the same reach (kernel 1201, sigma 200) and tinting it, on
# LV_BENCH_THREADS threads; and the nine-part SVG frame "classic-01" made for a
# 6000 x 4000 photo (the drawing rendered at 4000 x 4000, then laid out) against
# vips svgload rendering the same drawing at the same scale into a memory-backed
# file. Ratios are ours / peer: at or below 1.0 we are as fast or faster. Then the
# shadow's peak memory beside the shadow image's bytes and the GUI thread's time of
# an image item restoring the frame decoration on a 24 MP photo. The frames page: a
# click on "classic-01" until the item holds its frame for the panel's 2560 x 1440
# working copy (target under 100 ms) against vips svgload rendering the drawing at
# that scale (1440 x 1440); and the first paint of the shape list with the bundle's
# shapes (target under 50 ms).
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
py=/usr/bin/python3
peer_require bench_decoration vips libvips-tools
peer_opencv_threads

ours_run bench_decoration
shadow=$(ours_ms BM_Shadow)
frame=$(ours_ms BM_NinePartFrame)
restore=$(ours_ms BM_RestoreFrameDecoration)
click=$(ours_ms BM_FrameClick)
shapes=$(ours_ms BM_ShapeListFirstPaint)
memory=$(ours_peak BM_ShadowPeak)

cv_shadow=$("$py" - "$threads" <<'PY'
import statistics, sys, time
import cv2
import numpy as np

cv2.setNumThreads(int(sys.argv[1]))
radius, w, h = 600, 6000, 4000
alpha = np.zeros((h + 2 * radius, w + 2 * radius), dtype=np.uint8)
alpha[radius:radius + h, radius:radius + w] = 255

def shadow():
    blurred = cv2.GaussianBlur(alpha, (2 * radius + 1, 2 * radius + 1), radius / 3)
    out = np.zeros(blurred.shape + (4,), dtype=np.uint8)
    out[:, :, 3] = (blurred.astype(np.uint16) * 160 // 255).astype(np.uint8)
    return out

times = []
for _ in range(3):
    start = time.perf_counter()
    shadow()
    times.append((time.perf_counter() - start) * 1000)
print('%.2f' % statistics.median(times))
PY
)

peer_shm
svg=$root/resources/res/frames/free/classic-01.svg
vips_frame=$(peer_median_ms vips svgload "$svg" "$shm/frame.v" --scale 5.5555556)
vips_click=$(peer_median_ms vips svgload "$svg" "$shm/click.v" --scale 2)
rm -f "$shm/frame.v" "$shm/click.v"

"$py" - "$threads" "$memory" <<PY
import sys
from benchrow import ratio_row, bound_row
threads = sys.argv[1]
peak, image = (float(x) for x in sys.argv[2].split())
print(f"6000 x 4000, peer on {threads} threads")
def row(name, ours, peer_name, peer):
    print(f"{name:<28}{ours:9.1f} ms   {peer_name:<36}{peer:9.1f} ms   ours / peer = {ours / peer:5.2f}")
    ratio_row(name, ours, peer, peer_name)
row("shadow, radius 600", $shadow, "cv2.GaussianBlur 1201 + tint", $cv_shadow)
row("nine-part SVG frame", $frame, "vips svgload --scale 5.56", $vips_frame)
print(f"peak of one shadow: {peak:.1f} MB above the process before it; the shadow image is {image:.1f} MB"
      f" (target: at most {3 * image:.1f} MB)")
bound_row("peak memory of one shadow", peak, "MB", 3 * image)
print(f"GUI thread restoring a frame decoration on a 24 MP photo: {$restore:.1f} ms")
row("frames page click, 2560x1440", $click, "vips svgload --scale 2", $vips_click)
print(f"frames page click to frame: {$click:.1f} ms (target: under 100 ms)")
bound_row("frames page click to frame", $click, "ms", 100)
print(f"first paint of the shape list: {$shapes:.1f} ms (target: under 50 ms)")
bound_row("first paint of the shape list", $shapes, "ms", 50)
PY
