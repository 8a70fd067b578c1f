#!/usr/bin/env bash
# The HDR filter's first run on the generated 6000 x 4000 photo (the look at
# amount 50, radius 100, then the Drago vibrance stage at 50 % with skin tones
# protected), every side on our thread count (cv2.setNumThreads, OMP_NUM_THREADS):
# - against the same chain in OpenCV: the look's stand-in (hdrlook_peer.py), then
#   cv2.createTonemapDrago(0.7, 1.0, 0.85) on the looked image and cv2.addWeighted
#   of the two at 50 %;
# - the vibrance stage alone against pfstmo_drago03 -b 0.85 on the look's result
#   (pfsin look.ppm | pfstmo_drago03 | pfsout, minus the same pipe without the
#   operator);
# - a brightness-only change against 100 ms, a vibrance-only change against the
#   vibrance stage's own time, and the peak memory of the first run above the
#   photo against four stage images and the look's byte plane.
# Ratios are ours / peer: below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
peer_require bench_hdrfilter pfstmo_drago03 pfstmo
peer_require bench_hdrfilter pfsin pfstools
peer_opencv_threads
export OMP_NUM_THREADS=$threads
read -r width height < <("$build/bench/bench_hdrfilter" --dump "$work")

ours_run bench_hdrfilter
first=$(ours_ms BM_HdrFilterFirstRun)
stage=$(ours_ms BM_HdrFilterVibranceStage)
brightness=$(ours_ms BM_HdrFilterBrightnessChange)
vibrance=$(ours_ms BM_HdrFilterVibranceChange)
read -r peak image < <(ours_peak BM_HdrFilterPeak)
bound=$("$py" - "$work/ours.json" <<'PY'
import json, sys
b = [b for b in json.load(open(sys.argv[1]))['benchmarks']
     if b['name'].startswith('BM_HdrFilterPeak') and b.get('aggregate_name') == 'median'][0]
print(b['bound_mb'])
PY
)

pipe_only() { pfsin "$work/look.ppm" | pfsout "$work/out.ppm"; }
pipe_drago() { pfsin "$work/look.ppm" | pfstmo_drago03 -b 0.85 | pfsout "$work/out.ppm"; }
pfs_pipe=$(peer_median_ms pipe_only)
pfs_drago=$(peer_median_ms pipe_drago)

# The look's blur coefficient at radius 100: a = 65536 alpha^2, alpha = exp(-ln 2 sqrt 2 / blur).
read -r cv_look cv_drago cv_blend < <("$py" - "$work" "$width" "$height" "$threads" "$here/../kernels" "$here" <<'PY'
import math, os, sys
import cv2
import numpy as np
folder, width, height, threads = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
sys.path[:0] = [sys.argv[5], sys.argv[6]]
from hdrlook_peer import timed_look
from opencv_peer import median_ms
cv2.setNumThreads(threads)
photo = np.fromfile(os.path.join(folder, 'photo.bgra'), dtype=np.uint8).reshape(height, width, 4)
blur = min(width, height) * 100 / 1024
alpha = math.exp(-math.log(2.0) * math.sqrt(2.0) / blur)
a = int(alpha * alpha * 65536.0)
s, m, b, l, sigma, looked = timed_look(photo, a)
drago = cv2.createTonemapDrago(0.7, 1.0, 0.85)
linear = looked.astype(np.float32) / 255.0
mapped = drago.process(linear)
t_drago = median_ms(lambda: drago.process(linear), runs=3)
mapped8 = np.clip(np.nan_to_num(mapped) * 255.0, 0, 255).astype(np.uint8)
out = np.empty_like(looked)
t_blend = median_ms(lambda: cv2.addWeighted(looked, 0.5, mapped8, 0.5, 0.0, dst=out))
print(s + m + b + l, t_drago, t_blend)
PY
)

"$py" - "$threads" "$width" "$height" "$first" "$stage" "$brightness" "$vibrance" "$peak" "$bound" \
  "$pfs_pipe" "$pfs_drago" "$cv_look" "$cv_drago" "$cv_blend" <<'PY'
import sys
from benchrow import bound_row, ratio_row
threads, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
first, stage, brightness, vibrance, peak, bound, pipe, drago, cv_look, cv_drago, cv_blend = map(float, sys.argv[4:])
cv = cv_look + cv_drago + cv_blend
pfs = max(drago - pipe, 0.001)
print(f"{width} x {height}, {threads} threads; type 1, amount 50, radius 100, vibrance 50, skin tones")
print(f"first run   ours {first:9.1f} ms   OpenCV look {cv_look:.1f} + Drago {cv_drago:.1f} + addWeighted"
      f" {cv_blend:.1f} = {cv:.1f} ms")
ratio_row('hdr filter first run vs OpenCV', first, cv, 'hdrlook_peer + cv2.createTonemapDrago + cv2.addWeighted')
print(f"vibrance    ours {stage:9.1f} ms   pfstmo_drago03 -b 0.85 {drago:.1f} ms - pipe {pipe:.1f} ms = {pfs:.1f} ms")
ratio_row('hdr vibrance stage vs pfstmo_drago03', stage, pfs, 'pfstmo_drago03 -b 0.85 minus the pfsin | pfsout pipe')
print(f"brightness-only change {brightness:.1f} ms (at most 100 ms)")
bound_row('hdr brightness-only change', brightness, 'ms', 100)
print(f"vibrance-only change {vibrance:.1f} ms (at most the vibrance stage, {stage:.1f} ms)")
bound_row('hdr vibrance-only change', vibrance, 'ms', stage)
print(f"peak memory above the photo {peak:.1f} MB (four stage images and the byte plane: {bound:.1f} MB)")
bound_row('hdr filter peak memory', peak, 'MB', bound)
PY
