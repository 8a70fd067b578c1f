#!/usr/bin/env bash
# Our patch-match inpainting steps against OpenCV on one generated 24-megapixel
# image, at the same thread count (LV_BENCH_THREADS, by default the controller's):
# "rgb2lab" beside cvtColor of the float image to Lab, "dilate" of the occlusion
# map beside cv2.dilate, "convolutionMaskedX" then "Y" beside cv2.blur, and one
# matching iteration with one rebuilding of a 300 x 300 hole beside cv2.inpaint
# (Telea, radius 5) of the same hole. Ratios are ours / peer: below 1.0 we are
# faster. Then the peak memory of a pass from nothing beside the buffers it holds.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
py=/usr/bin/python3
peer_require bench_inpaint "$py" python3
peer_opencv_threads
read -r width height < <("$build/bench/bench_inpaint" --dump "$work/image.bgra")

ours_run bench_inpaint
names=(Rgb2Lab Dilate BoxBlur IterationAndReconstruct)
ours=()
for name in "${names[@]}"; do
  ours+=("$(ours_ms "BM_Inpaint$name")")
done
read -r peak _ < <(ours_peak BM_InpaintPeak)
buffers=$(python3 - "$work/ours.json" <<'PY'
import json, sys
for b in json.load(open(sys.argv[1]))['benchmarks']:
    if b['name'].startswith('BM_InpaintPeak'):
        print('%.1f' % b['buffers_mb'])
        break
PY
)

# The hole of bench_inpaint.cpp: 300 x 300 at (2850, 1850).
peers=$("$py" - "$work/image.bgra" "$width" "$height" "$threads" <<'PY'
import statistics, sys, time
import cv2
import numpy as np
raw, w, h, threads = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
cv2.setNumThreads(threads)
bgra = np.fromfile(raw, dtype=np.uint8).reshape(h, w, 4)
bgr = np.ascontiguousarray(bgra[:, :, :3])
bgrf = bgr.astype(np.float32) / 255.0
mask = np.zeros((h, w), np.uint8)
mask[1850:2150, 2850:3150] = 255
occ = (mask > 0).astype(np.float32)

def median_ms(call, runs=5):
    call()
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        call()
        times.append((time.perf_counter() - start) * 1000.0)
    return statistics.median(times)

lab = np.empty_like(bgrf)
element = np.ones((5, 5), np.uint8)
grown = np.empty_like(occ)
blurred = np.empty_like(bgrf)
print(median_ms(lambda: cv2.cvtColor(bgrf, cv2.COLOR_BGR2Lab, dst=lab)),
      median_ms(lambda: cv2.dilate(occ, element, dst=grown)),
      median_ms(lambda: cv2.blur(lab, (7, 7), dst=blurred)),
      median_ms(lambda: cv2.inpaint(bgr, mask, 5, cv2.INPAINT_TELEA), runs=3))
PY
)

"$py" - "$threads" "$peak" "$buffers" "${ours[@]}" $peers <<'PY'
import sys
threads, peak, buffers = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
v = list(map(float, sys.argv[4:]))
ours, peers = v[:4], v[4:]
from benchrow import ratio_row
print(f"24 MP, {threads} threads")
rows = [("rgb2lab", "cvtColor float BGR2Lab"), ("dilate 5x5", "cv2.dilate 5x5 float"),
        ("box 7x7 X then Y", "cv2.blur 7x7, 3 planes"),
        ("iteration + rebuild", "cv2.inpaint Telea r5")]
for (name, peer_name), o, p in zip(rows, ours, peers):
    print(f"{name:<22}{o:9.1f} ms   {peer_name:<24}{p:9.1f} ms   ours / peer = {o / p:5.2f}")
    ratio_row(name, o, p, peer_name)
print(f"peak of a pass from nothing: {peak:.0f} MB above the photo; its buffers (Lab, shift map, "
      f"two occlusion maps): {buffers:.0f} MB")
PY
