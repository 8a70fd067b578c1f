#!/usr/bin/env bash
# The dehaze tool against an OpenCV dark-channel pipeline on the generated
# 6000 x 4000 photo, at one thread count for both (LV_BENCH_THREADS, by default all
# cores; cv2.setNumThreads the same). The peer: the channel minimum, a 3 x 3
# sepFilter2D of [1 2 1] / 4, the airlight by minMaxLoc, then the transmission
# max(0.4, 1 - dark x 0.4 / airlight) and (colour - airlight) / t + airlight with
# cv2 arithmetic in floats, back to bytes. Our amount-only rerun (the first stage
# kept) against the peer's per-pixel part alone, and the engine's median of radius
# 5 (on the calling thread) against cv2.medianBlur(11) of the dark plane, with
# radius 25 printed beside it. The OpenCL run on pocl is printed for information,
# then the peak memory of a first run. Ratios are ours / peer: below 1.0 we are
# faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
py=/usr/bin/python3
[ -x "$build/bench/bench_dehaze" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
peer_opencv_threads
peer_shm
read -r width height < <("$build/bench/bench_dehaze" --dump "$shm/image.bgra")

ours_run bench_dehaze
whole=$(ours_ms BM_DehazeWhole)
amount=$(ours_ms BM_DehazeAmountOnly)
opencl=$(ours_ms BM_DehazeWholeOpenCL 2>/dev/null || echo 0)
median5=$("$py" - "$work/ours.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))['benchmarks']
print([b['real_time'] for b in runs if b['name'].startswith('BM_Median/5') and b['name'].endswith('_median')][0])
PY
)
median25=$("$py" - "$work/ours.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))['benchmarks']
print([b['real_time'] for b in runs if b['name'].startswith('BM_Median/25') and b['name'].endswith('_median')][0])
PY
)
memory=$(ours_peak BM_Peak)

read -r peer_whole peer_amount peer_median < <("$py" - "$shm/image.bgra" "$width" "$height" "$threads" <<'PY'
import statistics, sys, time
import cv2
import numpy as np

raw, w, h, threads = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
cv2.setNumThreads(threads)
bgra = np.fromfile(raw, dtype=np.uint8).reshape(h, w, 4)
kernel = np.array([0.25, 0.5, 0.25], dtype=np.float32)

def darkest():
    b, g, r, _ = cv2.split(bgra)
    dark = cv2.min(cv2.min(b, g), r)
    smooth = cv2.sepFilter2D(dark, -1, kernel, kernel, borderType=cv2.BORDER_REFLECT_101)
    smooth = cv2.min(smooth, dark)
    airlight = cv2.minMaxLoc(smooth)[1]
    return smooth, airlight

def remove(smooth, airlight):
    t = cv2.subtract(1.0, cv2.multiply(smooth, 0.4 / airlight, dtype=cv2.CV_32F))
    t = cv2.max(t, 0.4)
    colour = cv2.cvtColor(bgra, cv2.COLOR_BGRA2BGR).astype(np.float32)
    out = cv2.add(cv2.divide(cv2.subtract(colour, airlight), cv2.merge([t, t, t])), airlight)
    return cv2.convertScaleAbs(out)

def timed(f):
    f()
    times = []
    for _ in range(5):
        start = time.perf_counter()
        f()
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)

smooth, airlight = darkest()
dark = cv2.min(cv2.min(bgra[:, :, 0], bgra[:, :, 1]), bgra[:, :, 2])
print(timed(lambda: remove(*darkest())), timed(lambda: remove(smooth, airlight)),
      timed(lambda: cv2.medianBlur(dark, 11)))
PY
)
rm -f "$shm/image.bgra"

"$py" - "$threads" "$width" "$height" "$memory" <<PY
import sys
from benchrow import ratio_row
threads, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
peak, image = (float(x) for x in sys.argv[4].split())
print(f"{width} x {height}, {threads} threads")
print(f"whole dehaze                       {$whole:9.1f} ms   cv2 dark channel pipeline {$peer_whole:9.1f} ms   ours / peer = {$whole / $peer_whole:5.2f}")
print(f"amount-only rerun (stage kept)     {$amount:9.1f} ms   cv2 per-pixel part        {$peer_amount:9.1f} ms   ours / peer = {$amount / $peer_amount:5.2f}")
print(f"median r 5, calling thread         {$median5:9.1f} ms   cv2.medianBlur(11)        {$peer_median:9.1f} ms   ours / peer = {$median5 / $peer_median:5.2f}")
print(f"median r 25 / r 5 = {$median25 / $median5:5.2f} (the cost does not grow with the radius)")
ratio_row("whole dehaze", $whole, $peer_whole, "cv2 dark channel pipeline")
ratio_row("amount-only rerun (stage kept)", $amount, $peer_amount, "cv2 per-pixel part")
ratio_row("median r 5, calling thread", $median5, $peer_median, "cv2.medianBlur(11)")
print(f"whole dehaze through OpenCL (pocl) {$opencl:9.1f} ms   (for information)")
print(f"peak of a first run: {peak:.0f} MB above the source (one image is {image:.0f} MB; result, two planes and the kept dark plane are {1.75 * image:.0f} MB)")
PY
