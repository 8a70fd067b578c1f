#!/usr/bin/env bash
# The noise-reduction worker against OpenCV on the photo with Gaussian noise of
# deviation 10, at one thread count for both
# (LV_BENCH_THREADS, by default all cores; cv2.setNumThreads the same): the
# wavelet method at noise 30 against cv2.fastNlMeansDenoisingColored (h 10, hColor
# 10, template 7, search 21); non-local means at sigma 10 against the same call
# with template 3; the bilateral grid at strength 40 against cv2.bilateralFilter
# with sigmaSpace 5 (the grid's spatial sigma) and sigmaColor 255 x 0.28 (its range
# sigma); the luminance median at amount 10 against cv2.medianBlur(5) of the BGRA
# image; the weighted median at 50 against cv2.medianBlur(7) per plane; the square
# median at 5 against cv2.medianBlur(11); the diamond median at 50 against
# cv2.medianBlur(7). Then the peak memory of a first wavelet run. Ratios are
# ours / peer: below 1.0 we are faster. The methods are compared on the 3000 x 2000
# top left cut of the generated 6000 x 4000 photo, so that non-local means (about
# 40 s a run on each side on the whole photo at two threads) keeps the script within
# three minutes; LV_BENCH_CUT=6000x4000 compares them on the whole photo. The peak
# memory, a bound of our own, is measured on the whole photo.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
py=/usr/bin/python3
[ -x "$build/bench/bench_denoiseworker" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
peer_opencv_threads
peer_shm
export LV_BENCH_CUT=${LV_BENCH_CUT:-3000x2000}
read -r width height < <("$build/bench/bench_denoiseworker" --dump "$shm/noisy.bgra")

# One repetition: non-local means is most of the script's time.
ours_repetitions=1
LV_BENCH_CUT=6000x4000 ours_run bench_denoiseworker --benchmark_filter='^BM_WaveletPeak/'
memory=$(ours_peak BM_WaveletPeak)
ours_run bench_denoiseworker \
  --benchmark_filter='^BM_(Wavelet|NonLocalMeans|BilateralGrid|LuminanceMedian|WeightedMedian|SquareMedian|DiamondMedian)/'
wavelet=$(ours_ms BM_Wavelet)
nlm=$(ours_ms BM_NonLocalMeans)
grid=$(ours_ms BM_BilateralGrid)
lum=$(ours_ms BM_LuminanceMedian)
weighted=$(ours_ms BM_WeightedMedian)
square=$(ours_ms BM_SquareMedian)
diamond=$(ours_ms BM_DiamondMedian)

read -r p_nlm7 p_nlm3 p_bilateral p_median5 p_median7planes p_median11 p_median7 < <("$py" - "$shm/noisy.bgra" "$width" "$height" "$threads" <<'PY'
import statistics, sys, time
import cv2
import numpy as np

raw, w, h, threads = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
cv2.setNumThreads(threads)
bgra = np.fromfile(raw, dtype=np.uint8).reshape(h, w, 4)
bgr = np.ascontiguousarray(bgra[:, :, :3])

def timed(f, runs=3):
    f()
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        f()
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)

def planes(k):
    return lambda: [cv2.medianBlur(np.ascontiguousarray(bgra[:, :, c]), k) for c in range(3)]

print(timed(lambda: cv2.fastNlMeansDenoisingColored(bgr, None, 10, 10, 7, 21), 1),
      timed(lambda: cv2.fastNlMeansDenoisingColored(bgr, None, 10, 10, 3, 21), 1),
      timed(lambda: cv2.bilateralFilter(bgr, -1, 255 * 0.28, 5)),
      timed(lambda: cv2.medianBlur(bgra, 5)),
      timed(planes(7)),
      timed(lambda: cv2.medianBlur(bgra, 11)),
      timed(lambda: cv2.medianBlur(bgra, 7)))
PY
)
rm -f "$shm/noisy.bgra"

"$py" - "$threads" "$width" "$height" "$memory" <<PY
import sys
from benchrow import ratio_row, bound_row
threads, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
peak, image = (float(x) for x in sys.argv[4].split())
print(f"{width} x {height}, {threads} threads; the peak on the whole 6000 x 4000 photo")
print(f"wavelet, noise 30                 {$wavelet:9.1f} ms   cv2 fastNlMeansDenoisingColored t7 {$p_nlm7:9.1f} ms   ours / peer = {$wavelet / $p_nlm7:5.2f}")
print(f"non-local means, sigma 10         {$nlm:9.1f} ms   cv2 fastNlMeansDenoisingColored t3 {$p_nlm3:9.1f} ms   ours / peer = {$nlm / $p_nlm3:5.2f}")
print(f"bilateral grid, strength 40       {$grid:9.1f} ms   cv2.bilateralFilter(5, 71.4)       {$p_bilateral:9.1f} ms   ours / peer = {$grid / $p_bilateral:5.2f}")
print(f"luminance median, amount 10       {$lum:9.1f} ms   cv2.medianBlur(5) of BGRA          {$p_median5:9.1f} ms   ours / peer = {$lum / $p_median5:5.2f}")
print(f"weighted median, amount 50        {$weighted:9.1f} ms   cv2.medianBlur(7) per plane        {$p_median7planes:9.1f} ms   ours / peer = {$weighted / $p_median7planes:5.2f}")
print(f"square median, amount 5           {$square:9.1f} ms   cv2.medianBlur(11)                 {$p_median11:9.1f} ms   ours / peer = {$square / $p_median11:5.2f}")
print(f"diamond median, amount 50         {$diamond:9.1f} ms   cv2.medianBlur(7)                  {$p_median7:9.1f} ms   ours / peer = {$diamond / $p_median7:5.2f}")
print(f"peak of a first wavelet run: {peak:.0f} MB above the source, target at most {image * 6:.0f} MB (result and five float planes)")
for name, ours, peer_name, peer in (("wavelet, noise 30", $wavelet, "cv2 fastNlMeansDenoisingColored t7", $p_nlm7),
                                    ("non-local means, sigma 10", $nlm, "cv2 fastNlMeansDenoisingColored t3", $p_nlm3),
                                    ("bilateral grid, strength 40", $grid, "cv2.bilateralFilter(5, 71.4)", $p_bilateral),
                                    ("luminance median, amount 10", $lum, "cv2.medianBlur(5) of BGRA", $p_median5),
                                    ("weighted median, amount 50", $weighted, "cv2.medianBlur(7) per plane", $p_median7planes),
                                    ("square median, amount 5", $square, "cv2.medianBlur(11)", $p_median11),
                                    ("diamond median, amount 50", $diamond, "cv2.medianBlur(7)", $p_median7)):
    ratio_row(name, ours, peer, peer_name)
bound_row("peak memory of a first wavelet run", peak, "MB", image * 6)
PY
