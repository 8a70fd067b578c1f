#!/usr/bin/env bash
# A 33-point 3D lookup table applied to a 24-megapixel photo (6000 x 4000) by our
# "Lut3D" kernel against OpenCV's cv2.cvtColor(BGR2Lab) on the same pixels and the
# same number of cores, side by side, and against a copy of the buffer; also prints
# our load time of a 65-point cube file.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
# Debian's own interpreter carries the python3-opencv module.
py=/usr/bin/python3
peer_require bench_lut3d "$py" python3-opencv
"$py" -c 'import cv2' 2>/dev/null || { echo "lut3d_opencv.sh: cv2 missing (package python3-opencv)"; exit 1; }

cores=${LV_BENCH_THREADS:-$(nproc)}
export LV_BENCH_THREADS=$cores
export LV_BENCH_RAW="$work/photo.bgra"
ours_run bench_lut3d
ours=$(ours_ms BM_Lut3DLook33_24MP)
copy=$(ours_ms BM_Memcpy_24MP)
load=$(ours_ms BM_LoadCube65)

"$py" - "$LV_BENCH_RAW" "$cores" "$ours" "$copy" "$load" <<'PY'
import sys, time
import numpy as np
import cv2
raw, cores, ours, copy, load = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])
cv2.setNumThreads(cores)
bgr = np.ascontiguousarray(np.fromfile(raw, dtype=np.uint8).reshape(4000, 6000, 4)[:, :, :3])
for _ in range(3):  # warm the caches and the thread pool
    lab = cv2.cvtColor(bgr, cv2.COLOR_BGR2Lab)
runs = []
for _ in range(3):
    start = time.perf_counter()
    for _ in range(10):
        lab = cv2.cvtColor(bgr, cv2.COLOR_BGR2Lab)
    runs.append((time.perf_counter() - start) * 100)  # ms per conversion
cv = sorted(runs)[1]
print(f"33-point look on a 6000 x 4000 photo, {cores} threads (median of 3)")
print(f"  ours (Lut3D::getValue through the Lut3D kernel): {ours:7.2f} ms")
print(f"  cv2.cvtColor BGR2Lab (OpenCV {cv2.__version__}):       {cv:7.2f} ms")
print(f"  copy of the 96 MB buffer on the same threads:    {copy:7.2f} ms")
print(f"  ours / cvtColor time ratio: {ours / cv:.2f}  (target <= 1.0; below 1 means we are faster)")
print(f"  ours / copy time ratio:     {ours / copy:.2f}")
print(f"Load of a 65-point cube file: {load:.1f} ms (target < 100 ms)")
PY
