#!/usr/bin/env bash
# The single-threaded patch-match image operations against OpenCV on a 1000 x 1000
# float image, one thread each (cv2.setNumThreads(1)): 5 x 5 erosion of one plane
# (ours erodes plane 0 only) against cv2.erode, the masked 7 x 7 average of 3 planes
# against cv2.blur, subsampling by 2 against cv2.resize(INTER_NEAREST), and the x
# gradient (the norm of the 3 planes' centred differences) against cv2.Sobel(ksize
# 1) plus cv2.magnitude; each with the target 1.0. One search pass on a 300 x 300
# level has no peer: its time is held to 150 ms. Ratios are ours / peer.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
py=/usr/bin/python3
[ -x "$build/bench/bench_patchmatch" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
"$py" -c 'import cv2' 2>/dev/null || { echo "$(basename "$0"): OpenCV for Python missing (package python3-opencv)"; exit 1; }

ours_run bench_patchmatch
erode=$(ours_ms BM_PatchMatchErode)
average=$(ours_ms BM_PatchMatchMaskedAverage)
subsample=$(ours_ms BM_PatchMatchSubsample)
gradient=$(ours_ms BM_PatchMatchGradientX)
search=$(ours_ms BM_PatchMatchSearchPass)

read -r perode paverage psubsample pgradient < <("$py" - "$(dirname "$0")/../kernels" <<'PY'
import sys
import cv2
import numpy as np

sys.path.insert(0, sys.argv[1])
from opencv_peer import median_ms
cv2.setNumThreads(1)
rng = np.random.default_rng(5)
image = rng.uniform(0, 100, (1000, 1000, 3)).astype(np.float32)
plane = np.ascontiguousarray(image[:, :, 0])
element = np.ones((5, 5), np.uint8)

def gradient():
    gx = cv2.Sobel(image, cv2.CV_32F, 1, 0, ksize=1)
    return cv2.magnitude(gx[:, :, 0], gx[:, :, 1])

print(median_ms(lambda: cv2.erode(plane, element)),
      median_ms(lambda: cv2.blur(image, (7, 7))),
      median_ms(lambda: cv2.resize(image, (500, 500), interpolation=cv2.INTER_NEAREST)),
      median_ms(gradient))
PY
)

echo "1000 x 1000 float image, one thread each"
printf 'erode 5 x 5 (1 plane)   %8.2f ms   cv2.erode            %8.2f ms\n' "$erode" "$perode"
printf 'masked average 7 x 7    %8.2f ms   cv2.blur             %8.2f ms\n' "$average" "$paverage"
printf 'subsample by 2          %8.2f ms   cv2.resize NEAREST   %8.2f ms\n' "$subsample" "$psubsample"
printf 'gradient x              %8.2f ms   cv2.Sobel+magnitude  %8.2f ms\n' "$gradient" "$pgradient"
printf 'search pass 300 x 300   %8.2f ms   (no peer; at most 150 ms)\n' "$search"
bench_ratio "erode 5 x 5" "$erode" "$perode" "cv2.erode"
bench_ratio "masked average 7 x 7" "$average" "$paverage" "cv2.blur"
bench_ratio "subsample by 2" "$subsample" "$psubsample" "cv2.resize(INTER_NEAREST)"
bench_ratio "gradient x" "$gradient" "$pgradient" "cv2.Sobel(ksize 1) + cv2.magnitude"
bench_bound "search pass 300 x 300" "$search" ms 150
