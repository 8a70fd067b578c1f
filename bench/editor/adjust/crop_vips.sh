#!/usr/bin/env bash
# The crop worker against vips and OpenCV on the generated 6000 x 4000 photo, at
# one thread count for all (LV_BENCH_THREADS, by default the controller's;
# VIPS_CONCURRENCY and cv2.setNumThreads the same): the 4000 x 3000 rectangle
# against vips crop and one thread's memcpy of the result's bytes, the same
# rectangle as a circle with a texture in its corners (no peer: its figure stands
# beside the rectangle's), and the perspective crop of a trapezoid against
# cv2.warpPerspective (bilinear) from the same quad to an output of our size.
# Ratios are ours / peer: below 1.0 we are faster. The vips figure is a program
# run (process start, load of its own .v file in memory and write included).
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_crop vips libvips-tools
py=/usr/bin/python3
peer_opencv_threads
peer_shm
read -r width height < <("$build/bench/bench_crop" --dump "$shm/image.bgra")

ours_run bench_crop
declare -A ours
for name in CropRectangle CropCircularTexture CropPerspective MemcpyRectangle; do
  ours[$name]=$(ours_ms "BM_$name")
done
read -r out_w out_h < <(python3 - "$work/ours.json" <<'PY'
import json, sys
for b in json.load(open(sys.argv[1]))['benchmarks']:
    if b['name'].startswith('BM_CropPerspective') and b.get('aggregate_name') == 'median':
        print(int(b['out_width']), int(b['out_height']))
PY
)

cv_perspective=$("$py" - "$shm/image.bgra" "$width" "$height" "$threads" "$out_w" "$out_h" <<'PY'
import statistics, sys, time
import cv2
import numpy as np
raw, width, height, threads, out_w, out_h = sys.argv[1:7]
width, height, out_w, out_h = int(width), int(height), int(out_w), int(out_h)
cv2.setNumThreads(int(threads))
image = np.fromfile(raw, dtype=np.uint8).reshape(height, width, 4)
quad = np.float32([[1500, 500], [4500, 500], [5800, 3800], [200, 3800]])
rect = np.float32([[0, 0], [out_w, 0], [out_w, out_h], [0, out_h]])
matrix = cv2.getPerspectiveTransform(quad, rect)
out = np.empty((out_h, out_w, 4), dtype=np.uint8)
call = lambda: cv2.warpPerspective(image, matrix, (out_w, out_h), dst=out, flags=cv2.INTER_LINEAR,
                                   borderMode=cv2.BORDER_REFLECT)
call()
times = []
for _ in range(7):
    start = time.perf_counter()
    call()
    times.append((time.perf_counter() - start) * 1000.0)
print("%.2f" % statistics.median(times))
PY
)
vips rawload "$shm/image.bgra" "$shm/image.v" "$width" "$height" 4
rm -f "$shm/image.bgra"
export VIPS_CONCURRENCY=$threads
vips_crop=$(peer_median_ms vips crop "$shm/image.v" "$shm/out.v" 1000 500 4000 3000)
rm -f "$shm/image.v" "$shm/out.v"

"$py" - "$threads" "$width" "$height" "$out_w" "$out_h" <<PY
import sys
from benchrow import ratio_row
threads, width, height, out_w, out_h = sys.argv[1:6]
print(f"{width} x {height}, {threads} threads")
def row(name, ours, peer_name, peer):
    print(f"{name:<34}{ours:9.1f} ms   {peer_name:<40}{peer:9.1f} ms   ours / peer = {ours / peer:5.2f}")
    ratio_row(name, ours, peer, peer_name)
row("rectangle 4000 x 3000", ${ours[CropRectangle]}, "vips crop (program)", $vips_crop)
row("rectangle 4000 x 3000", ${ours[CropRectangle]}, "memcpy of the result, one thread", ${ours[MemcpyRectangle]})
row("circle 4000 x 3000, texture", ${ours[CropCircularTexture]}, "our rectangle crop", ${ours[CropRectangle]})
row(f"perspective to {out_w} x {out_h}", ${ours[CropPerspective]}, "cv2.warpPerspective INTER_LINEAR", $cv_perspective)
PY
