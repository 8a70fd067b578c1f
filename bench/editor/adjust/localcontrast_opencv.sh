#!/usr/bin/env bash
# The local contrast workers against OpenCV on the generated 6000 x 4000 photo, at
# one thread count for both (LV_BENCH_THREADS, by default all cores;
# cv2.setNumThreads the same): histogram equalization (amount 5, radius 50)
# against CLAHE on the L channel of a Lab conversion, conversions included; local
# level enhancement (radius 10, threshold 0.1, which cuts nothing from a 21 x 21
# window) against cv2.erode and cv2.dilate over 21 x 21 with the stretch between
# them; the image blend worker (blur 10: radius 4000 / 960 x 10, hard mix) against
# GaussianBlur and a threshold; then the peak memory of one equalization. Ratios
# are ours / peer: below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
[ -x "$build/bench/bench_localcontrast" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
peer_opencv_threads
peer_shm
read -r width height < <("$build/bench/bench_localcontrast" --dump "$shm/image.bgra")

ours_run bench_localcontrast
equalize=$(ours_ms BM_HistEqualization)
levels=$(ours_ms BM_LocalLevelEnhancement)
blend=$(ours_ms BM_BlendImage)
memory=$(ours_peak BM_PeakHistEqualization)
peer() { "$py" "$here/../kernels/opencv_peer.py" "$shm/image.bgra" "$width" "$height" "$threads" "$@"; }
# CLAHE's tiles of about the equalization window on the reduced copy (50 of 960).
clahe=$(peer clahe $(( height * 50 / 960 )))
minmax=$(peer localminmax 21)
posterize=$(peer blurthreshold $(( height * 10 / 960 )))
rm -f "$shm/image.bgra"

"$py" - "$threads" "$width" "$height" "$memory" <<PY
import sys
from benchrow import ratio_row
threads, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
peak, image = (float(x) for x in sys.argv[4].split())
print(f"{width} x {height}, {threads} threads")
rows = [("histogram equalization 5, 50", $equalize, "cv2 Lab + CLAHE on L", $clahe),
        ("local levels radius 10, 0.1", $levels, "cv2 erode, dilate 21 x 21, stretch", $minmax),
        ("blend image blur 10, hard mix", $blend, "cv2 GaussianBlur + threshold", $posterize)]
for name, ours, peer_name, peer in rows:
    print(f"{name:32s} {ours:9.1f} ms   {peer_name:36s} {peer:9.1f} ms   ours / peer = {ours / peer:5.2f}")
    ratio_row(name, ours, peer, peer_name)
reduced = 1440 * 960
print(f"peak of one equalization: {peak:.0f} MB above the source (result {image:.0f} MB,"
      f" reduced copy + plane + table {reduced * (4 + 2 + 256) / 1e6:.0f} MB)")
PY
