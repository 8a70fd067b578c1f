#!/usr/bin/env bash
# The single-image HDR look (contrast stretch and pass 0 at the HDR filter's
# default: power 30, blur min(w, h) x 100 / 1024) on the generated 6000 x 4000
# photo's 4-byte pixels, against the same work in OpenCV: cv2.calcHist and cv2.LUT
# for the stretch, cv2.transform to the channel mean, cv2.GaussianBlur of that
# plane with the deviation our recursive blur approximates (forward and backward
# first-order filters of weight p = a / 65536: sigma = sqrt(2 p) / (1 - p) along
# each axis), and one cv2.LUT per channel (a lower bound of our two-dimensional
# lookup). Both sides on our thread count (cv2.setNumThreads). Ratios are ours /
# peer: below 1.0 we are faster. Each stage's time is shown for both sides; the
# peak is what our run held above the photo, against the copy and one byte plane
# (with 0.1 MB for page rounding and the bands' parameter maps).
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
[ -x "$build/bench/bench_hdrlook" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
peer_opencv_threads
read -r width height < <("$build/bench/bench_hdrlook" --dump "$work/photo.bgra")

ours_run bench_hdrlook
ours=$(ours_ms BM_HdrLook)
stretch=$(ours_ms BM_HdrLookStretch)
mean=$(ours_ms BM_HdrLookMean)
blur=$(ours_ms BM_HdrLookBlur)
lookup=$(ours_ms BM_HdrLookLookup)
read -r peak image < <(ours_peak BM_HdrLookPeak)
read -r bound a < <("$py" - "$work/ours.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))['benchmarks']
peak = [b for b in runs if b['name'].startswith('BM_HdrLookPeak') and b.get('aggregate_name') == 'median'][0]
blur = [b for b in runs if b['name'].startswith('BM_HdrLookBlur') and b.get('aggregate_name') == 'median'][0]
print(peak['bound_mb'], int(blur['a']))
PY
)

read -r cv_stretch cv_mean cv_blur cv_lookup sigma < <("$py" - "$work" "$width" "$height" "$threads" "$a" "$here/../kernels" <<'PY'
import os, sys, time
import cv2
import numpy as np
folder, width, height, threads, a = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
sys.path.insert(0, sys.argv[6])
from opencv_peer import median_ms
cv2.setNumThreads(threads)
photo = np.fromfile(os.path.join(folder, 'photo.bgra'), dtype=np.uint8).reshape(height, width, 4)

def stretch():
    hist = sum(cv2.calcHist([photo], [c], None, [256], [0, 256]) for c in range(3)).ravel()
    t = (width * height // 1000) * 3
    lo = int(np.argmax(np.cumsum(hist) > t))
    hi = 255 - int(np.argmax(np.cumsum(hist[::-1]) > t))
    if lo >= hi:
        lo, hi = 0, 255
    ramp = np.clip(256 * (np.arange(256) - lo) // (hi - lo), 0, 255).astype(np.uint8)
    lut = np.stack([ramp, ramp, ramp, np.arange(256, dtype=np.uint8)], axis=1).reshape(1, 256, 4)
    return cv2.LUT(photo, lut)

stretched = stretch()
weights = np.array([[1 / 3, 1 / 3, 1 / 3, 0]], dtype=np.float32)
mean = cv2.transform(stretched, weights)
p = a / 65536.0
sigma = (2.0 * p) ** 0.5 / (1.0 - p)
channels = [np.ascontiguousarray(stretched[:, :, c]) for c in range(3)]
curve = (255.0 * (np.arange(256) / 255.0) ** 1.2).astype(np.uint8)

t_stretch = median_ms(stretch)
t_mean = median_ms(lambda: cv2.transform(stretched, weights))
# A kernel of some 1,700 taps a side takes tens of seconds a call: warmed on a
# small plane and timed once.
cv2.GaussianBlur(mean[:64, :64], (0, 0), sigma)
start = time.perf_counter()
cv2.GaussianBlur(mean, (0, 0), sigma)
t_blur = (time.perf_counter() - start) * 1000.0
t_lookup = median_ms(lambda: [cv2.LUT(c, curve) for c in channels])
print(t_stretch, t_mean, t_blur, t_lookup, sigma)
PY
)

"$py" - "$threads" "$width" "$height" "$ours" "$stretch" "$mean" "$blur" "$lookup" "$cv_stretch" "$cv_mean" \
  "$cv_blur" "$cv_lookup" "$sigma" "$a" "$peak" "$bound" <<'PY'
import sys
from benchrow import bound_row, ratio_row
threads, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
ours, stretch, mean, blur, lookup, cs, cm, cb, cl, sigma, a, peak, bound = map(float, sys.argv[4:])
cv = cs + cm + cb + cl
print(f"{width} x {height}, 4-byte pixels, {threads} threads; pass 0 power 30, blur {min(width, height) * 100 // 1024}"
      f" (a = {a:.0f}, Gaussian deviation {sigma:.1f})")
print(f"stretch   ours {stretch:9.1f} ms   cv2.calcHist + cv2.LUT          {cs:9.1f} ms")
print(f"mean      ours {mean:9.1f} ms   cv2.transform                   {cm:9.1f} ms")
print(f"blur      ours {blur:9.1f} ms   cv2.GaussianBlur                {cb:9.1f} ms")
print(f"lookup    ours {lookup:9.1f} ms   cv2.LUT x 3 (lower bound)       {cl:9.1f} ms")
print(f"whole     ours {ours:9.1f} ms   the four OpenCV stages          {cv:9.1f} ms")
ratio_row('hdr look vs OpenCV', ours, cv, 'cv2 calcHist+LUT, transform, GaussianBlur, 3 LUT')
print(f"peak memory above the photo {peak:.1f} MB (the copy, one byte plane and 0.1 MB: {bound:.1f} MB)")
bound_row('hdr look peak memory', peak, 'MB', bound)
PY
