#!/usr/bin/env bash
# The fast-marching and coherence-transport fills against OpenCV's inpainting on a
# 2000 x 1500 photo (the middle of the generated one) with a 120 x 80 hole in its
# middle, one thread each (cv2.setNumThreads(1); our engines are single-threaded):
# fast marching against cv2.inpaint(5, INPAINT_TELEA), the same method, and
# coherence transport against cv2.inpaint(5, INPAINT_NS); each with the target 1.0.
# Texture synthesis has no peer in Debian: its time is held to 2 s for this hole.
# Ratios are ours / peer: below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
py=/usr/bin/python3
[ -x "$build/bench/bench_moreinpaint" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
"$py" -c 'import cv2' 2>/dev/null || { echo "$(basename "$0"): OpenCV for Python missing (package python3-opencv)"; exit 1; }
peer_shm
read -r width height < <("$build/bench/bench_moreinpaint" --dump "$shm/photo.bgra")

ours_run bench_moreinpaint
fmm=$(ours_ms BM_MoreInpaintFMM)
bct=$(ours_ms BM_MoreInpaintBCT)
synthesis=$(ours_ms BM_MoreInpaintSynthesis)

# The hole of bench_moreinpaint.cpp: 120 x 80 at (940, 710).
read -r telea ns < <("$py" - "$shm/photo.bgra" "$width" "$height" "$(dirname "$0")/../kernels" <<'PY'
import sys
import cv2
import numpy as np

raw, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
sys.path.insert(0, sys.argv[4])
from opencv_peer import median_ms
cv2.setNumThreads(1)
bgra = np.fromfile(raw, dtype=np.uint8).reshape(h, w, 4)
bgr = np.ascontiguousarray(bgra[:, :, :3])
mask = np.zeros((h, w), np.uint8)
mask[710:790, 940:1060] = 255
print(median_ms(lambda: cv2.inpaint(bgr, mask, 5, cv2.INPAINT_TELEA), 5),
      median_ms(lambda: cv2.inpaint(bgr, mask, 5, cv2.INPAINT_NS), 5))
PY
)
rm -f "$shm/photo.bgra"

echo "$width x $height, hole 120 x 80, one thread each"
printf 'fast marching        %9.1f ms   cv2.inpaint(5, TELEA) %9.1f ms\n' "$fmm" "$telea"
printf 'coherence transport  %9.1f ms   cv2.inpaint(5, NS)    %9.1f ms\n' "$bct" "$ns"
printf 'texture synthesis    %9.1f ms   (no peer; at most 2000 ms)\n' "$synthesis"
bench_ratio "fast marching" "$fmm" "$telea" "cv2.inpaint(5, TELEA)"
bench_ratio "coherence transport" "$bct" "$ns" "cv2.inpaint(5, NS)"
bench_bound "texture synthesis" "$synthesis" ms 2000
