#!/usr/bin/env bash
# The effect workers against OpenCV on the generated 6000 x 4000 photo, at one
# thread count for both (LV_BENCH_THREADS, by default all cores; cv2.setNumThreads
# the same): the Canny edge map (amount 50) against cvtColor + GaussianBlur (the
# deviation of our radius-3 tent) + cv2.Canny, the colour Sobel edges against
# cv2.Sobel in x and y on the three colour channels with their magnitude, the
# colour and watercolour pencils against cv2.pencilSketch. Crystallize (cells of
# 42) and newsprint (cells of 28) have no peer and are held to 250 ms. Ends with
# each worker's peak memory of one run above the source, against the result and
# one intermediate (Canny: and its 4-byte directions). Ratios are ours / peer:
# below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
py=/usr/bin/python3
[ -x "$build/bench/bench_effectworkers" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
peer_opencv_threads
peer_shm
read -r width height < <("$build/bench/bench_effectworkers" --dump "$shm/image.bgra")

ours_run bench_effectworkers
declare -A ours peak
for name in Canny SobelEdge ColorPencil WatercolorPencil Crystallize Newsprint; do
  ours[$name]=$(ours_ms "BM_$name")
  peak[$name]=$(ours_peak "BM_Peak$name")
done

peers=$("$py" - "$shm/image.bgra" "$width" "$height" "$threads" <<'PY'
import math, statistics, sys, time
import cv2
import numpy as np

raw, w, h, threads = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
cv2.setNumThreads(threads)
img = np.fromfile(raw, dtype=np.uint8).reshape(h, w, 4)
bgr = cv2.cvtColor(img, cv2.COLOR_BGRA2BGR)
grey = np.empty((h, w), dtype=np.uint8)
blurred = np.empty_like(grey)
edges = np.empty_like(grey)

def ms(call, runs=5):
    call()
    times = []
    for _ in range(runs):
        t = time.perf_counter()
        call()
        times.append((time.perf_counter() - t) * 1000)
    return statistics.median(times)

def tent_sigma(r):
    n = math.ceil(r)
    ws = [(k, r + 1 - abs(k)) for k in range(-n, n + 1)]
    return math.sqrt(sum(wt * k * k for k, wt in ws) / sum(wt for _, wt in ws))

def canny():
    cv2.cvtColor(img, cv2.COLOR_BGRA2GRAY, dst=grey)
    cv2.GaussianBlur(grey, (7, 7), tent_sigma(3.0), dst=blurred, borderType=cv2.BORDER_REPLICATE)
    cv2.Canny(blurred, 50, 150, edges=edges)

def sobel():
    dx = cv2.Sobel(bgr, cv2.CV_32F, 1, 0, ksize=3, borderType=cv2.BORDER_REPLICATE)
    dy = cv2.Sobel(bgr, cv2.CV_32F, 0, 1, ksize=3, borderType=cv2.BORDER_REPLICATE)
    cv2.convertScaleAbs(cv2.magnitude(dx, dy))

def pencil():
    cv2.pencilSketch(bgr, sigma_s=60, sigma_r=0.07, shade_factor=0.05)

for f in (canny, sobel, pencil):
    print(ms(f))
PY
)
read -r -d '' cv_canny cv_sobel cv_pencil <<<"$peers" || true
rm -f "$shm/image.bgra"

echo "$width x $height, $threads threads"
row() { "$py" -c "import sys; n, o, p, q = sys.argv[1:]; print(f'{n:<17}{float(o):9.1f} ms   {p:<44}{float(q):9.1f} ms   ours / peer = {float(o) / float(q):5.2f}')" "$@"; }
row Canny "${ours[Canny]}" "cvtColor + GaussianBlur + Canny" "$cv_canny"
row SobelEdge "${ours[SobelEdge]}" "Sobel x, y on BGR + magnitude" "$cv_sobel"
row ColorPencil "${ours[ColorPencil]}" "cv2.pencilSketch" "$cv_pencil"
row WatercolorPencil "${ours[WatercolorPencil]}" "cv2.pencilSketch" "$cv_pencil"
for name in Crystallize Newsprint; do
  "$py" -c "import sys; n, o = sys.argv[1:]; print(f'{n:<17}{float(o):9.1f} ms   no peer; target 250 ms: ' + ('met' if float(o) <= 250 else 'MISSED'))" "$name" "${ours[$name]}"
done
for name in Canny SobelEdge ColorPencil WatercolorPencil Crystallize Newsprint; do
  extra=1
  [ "$name" = Canny ] && extra=2
  "$py" -c "import sys; n, p, i, e = sys.argv[1], *map(float, sys.argv[2].split()), int(sys.argv[3]); limit = (1 + e) * i; print(f'peak {n:<17}{p:7.0f} MB above the source, limit {limit:.0f} MB' + ('' if p <= limit else '  OVER'))" "$name" "${peak[$name]}" "$extra"
done
