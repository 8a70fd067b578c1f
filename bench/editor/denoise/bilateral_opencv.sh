#!/usr/bin/env bash
# The bilateral smoothings against OpenCV on the generated 6000 x 4000 photo, at one
# thread count for both (LV_BENCH_THREADS, by default all cores; cv2.setNumThreads
# the same): the shiftable bilateral filter (noise reduction type 2) at amount 25
# against cv2.bilateralFilter of the three colour planes as float32 in 0..1 with d
# 13, sigmaSpace 2 and sigmaColor 40 (the same filter); the bilateral engine on the
# green plane (0..255) with window 13, spatial sigma 2 and range sigma 40 against
# cv2.bilateralFilter of that float32 plane with the same values; the bilateral
# tool's opening run (the grid at strength 40) against cv2.bilateralFilter with
# sigmaSpace 5 (the grid's spatial sigma) and sigmaColor 255 x 0.28 (its range
# sigma). Then the peak memory of a type 2 run. Ratios are ours / peer: below 1.0
# we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
py=/usr/bin/python3
[ -x "$build/bench/bench_bilateral" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
peer_opencv_threads
peer_shm
read -r width height < <("$build/bench/bench_bilateral" --dump "$shm/photo.bgra")

# One repetition: a shiftable filter run of the whole photo takes about a minute and a
# half, and the peak run is another.
ours_repetitions=1
ours_run bench_bilateral
shiftable=$(ours_ms BM_ShiftableBF)
engine=$(ours_ms BM_BilateralEngine)
opening=$(ours_ms BM_ToolOpening)
memory=$(ours_peak BM_ShiftableBFPeak)

read -r p_planes p_plane p_grid < <("$py" - "$shm/photo.bgra" "$width" "$height" "$threads" "$(dirname "$0")/../kernels" <<'PY'
import sys
import cv2
import numpy as np

raw, w, h, threads = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
sys.path.insert(0, sys.argv[5])
from opencv_peer import median_ms
cv2.setNumThreads(threads)
bgra = np.fromfile(raw, dtype=np.uint8).reshape(h, w, 4)
bgr = np.ascontiguousarray(bgra[:, :, :3])
planes = [np.ascontiguousarray(bgra[:, :, c]).astype(np.float32) / 255 for c in range(3)]
green = np.ascontiguousarray(bgra[:, :, 1]).astype(np.float32)

print(median_ms(lambda: [cv2.bilateralFilter(p, 13, 40, 2) for p in planes], 3),
      median_ms(lambda: cv2.bilateralFilter(green, 13, 40, 2), 3),
      median_ms(lambda: cv2.bilateralFilter(bgr, -1, 255 * 0.28, 5), 3))
PY
)
rm -f "$shm/photo.bgra"

"$py" - "$threads" "$width" "$height" "$memory" <<PY
import sys
threads, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
peak, image = (float(x) for x in sys.argv[4].split())
pixels = width * height / (1024 * 1024)
print(f"{width} x {height}, {threads} threads")
print(f"shiftable bilateral, amount 25    {$shiftable:9.1f} ms   cv2.bilateralFilter(13, 40, 2) x3 {$p_planes:9.1f} ms   ours / peer = {$shiftable / $p_planes:5.2f}")
print(f"bilateral engine, window 13       {$engine:9.1f} ms   cv2.bilateralFilter(13, 40, 2)    {$p_plane:9.1f} ms   ours / peer = {$engine / $p_plane:5.2f}")
print(f"bilateral tool opening, grid 40   {$opening:9.1f} ms   cv2.bilateralFilter(5, 71.4)      {$p_grid:9.1f} ms   ours / peer = {$opening / $p_grid:5.2f}")
print(f"peak of a type 2 run: {peak:.0f} MB above the source, target at most {image + pixels * 130:.0f} MB (result and 130 bytes a pixel)")
from benchrow import ratio_row, bound_row
ratio_row("shiftable bilateral, amount 25", $shiftable, $p_planes, "cv2.bilateralFilter(13, 40, 2) x3")
ratio_row("bilateral engine, window 13", $engine, $p_plane, "cv2.bilateralFilter(13, 40, 2)")
ratio_row("bilateral tool opening, grid 40", $opening, $p_grid, "cv2.bilateralFilter(5, 71.4)")
bound_row("peak of a type 2 run", peak, "MB", image + pixels * 130)
PY
