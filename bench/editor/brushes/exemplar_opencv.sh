#!/usr/bin/env bash
# The exemplar healing request against OpenCV on a 2000 x 1500 photo (the middle of
# the generated one) with a 120 x 80 hole in its middle, at one thread count for
# both (LV_BENCH_THREADS, by default all cores; cv2.setNumThreads the same): the
# whole request (source maps on the filter threads, then the fill) at full
# resolution and at the scale the engine chooses, each against cv2.inpaint of the
# same photo and hole (radius 5, INPAINT_TELEA); the chosen scale has the target
# of 1.0, full resolution is shown for reference. Then the peak memory of a
# chosen-scale request above the photo. Ratios are ours / peer: below 1.0 we are
# faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
py=/usr/bin/python3
[ -x "$build/bench/bench_exemplar" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
peer_opencv_threads
peer_shm
read -r width height < <("$build/bench/bench_exemplar" --dump "$shm/photo.bgra")

ours_run bench_exemplar
full=$(ours_ms BM_ExemplarFullResolution)
chosen=$(ours_ms BM_ExemplarChosenScale)
memory=$(ours_peak BM_ExemplarPeak)

# The hole of bench_exemplar.cpp: 120 x 80 at (940, 710).
telea=$("$py" - "$shm/photo.bgra" "$width" "$height" "$threads" "$(dirname "$0")/../kernels" <<'PY'
import sys
import cv2
import numpy as np

raw, w, h, threads = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
sys.path.insert(0, sys.argv[5])
from opencv_peer import median_ms
cv2.setNumThreads(threads)
bgra = np.fromfile(raw, dtype=np.uint8).reshape(h, w, 4)
bgr = np.ascontiguousarray(bgra[:, :, :3])
mask = np.zeros((h, w), np.uint8)
mask[710:790, 940:1060] = 255

print(median_ms(lambda: cv2.inpaint(bgr, mask, 5, cv2.INPAINT_TELEA), 5))
PY
)
rm -f "$shm/photo.bgra"

"$py" - "$threads" "$width" "$height" "$memory" <<PY
import sys
threads, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
peak, image = (float(x) for x in sys.argv[4].split())
pixels = width * height / (1024 * 1024)
print(f"{width} x {height}, hole 120 x 80, {threads} threads")
print(f"exemplar request, scale 1         {$full:9.1f} ms   beside cv2.inpaint(5, TELEA) {$telea:9.1f} ms: {$full / $telea:.2f} times its time, for reference")
print(f"exemplar request, scale chosen    {$chosen:9.1f} ms   cv2.inpaint(5, TELEA) {$telea:9.1f} ms   ours / peer = {$chosen / $telea:6.2f}")
print(f"peak of a chosen-scale request: {peak:.0f} MB above the photo, target at most {pixels * 20:.0f} MB (20 bytes a pixel)")
from benchrow import ratio_row, bound_row
ratio_row("exemplar request, scale chosen", $chosen, $telea, "cv2.inpaint(5, TELEA)")
bound_row("peak of a chosen-scale request", peak, "MB", pixels * 20)
PY
