#!/usr/bin/env bash
# The reduced copy of a 24-megapixel picture (level 3: 6000 x 4000 to 750 x 500, an
# area mean) made by our canvas against OpenCV's cv2.resize with INTER_AREA on the
# same pixels and the same number of cores, side by side; the two results are
# compared too. Also prints our paint time of a 1920 x 1080 view at zoom 0.15.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
# Debian's own interpreter carries the python3-opencv module.
py=/usr/bin/python3
peer_require bench_canvas "$py" python3-opencv
"$py" -c 'import cv2' 2>/dev/null || { echo "scaledimage.sh: cv2 missing (package python3-opencv)"; exit 1; }

cores=${LV_BENCH_THREADS:-$(nproc)}
export LV_BENCH_THREADS=$cores
export LV_BENCH_RAW="$work/picture.bgra"
ours_run bench_canvas
ours=$(ours_ms BM_ReduceLevel3_24MP)
paint=$(ours_ms BM_PaintView1920x1080_Zoom015)

"$py" - "$LV_BENCH_RAW" "$cores" "$ours" "$paint" <<'PY'
import sys, time
from benchrow import ratio_row, bound_row
import numpy as np
import cv2
raw, cores, ours, paint = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
cv2.setNumThreads(cores)
img = np.fromfile(raw, dtype=np.uint8).reshape(4000, 6000, 4)
copy = np.fromfile(raw + ".out", dtype=np.uint8).reshape(500, 750, 4)
for _ in range(3):  # warm the caches and the thread pool
    peer = cv2.resize(img, (750, 500), interpolation=cv2.INTER_AREA)
runs = []
for _ in range(3):
    start = time.perf_counter()
    for _ in range(10):
        peer = cv2.resize(img, (750, 500), interpolation=cv2.INTER_AREA)
    runs.append((time.perf_counter() - start) * 100)  # ms per resize
cv = sorted(runs)[1]
diff = int(np.abs(peer.astype(np.int16) - copy.astype(np.int16)).max())
print(f"24 MP picture reduced to 750 x 500 (level 3) on {cores} cores (median of 3)")
print(f"  ours (ScaledImageHolder::reduce):     {ours:7.2f} ms")
print(f"  cv2.resize INTER_AREA (OpenCV {cv2.__version__}): {cv:7.2f} ms")
print(f"  ours / OpenCV time ratio: {ours / cv:.2f}  (target <= 1.0; below 1 means we are faster)")
print(f"  largest channel difference between the two copies: {diff}")
print(f"Paint of a 1920 x 1080 view at zoom 0.15, copy cached: {paint:.2f} ms a frame (target <= 8 ms)")
ratio_row("24 MP reduced to 750 x 500 (level 3)", ours, cv, "cv2.resize INTER_AREA")
bound_row("paint of a 1920 x 1080 view at zoom 0.15", paint, "ms", 8)
PY
