#!/usr/bin/env bash
# The single-image HDR look (contrast stretch and pass 0 at the HDR filter's
# default: power 30, blur min(w, h) x 100 / 1024) on the generated 6000 x 4000
# photo's 4-byte pixels, against the same work in OpenCV (hdrlook_peer.py). Both
# sides on our thread count (cv2.setNumThreads). Ratios are ours / peer: below 1.0
# we are faster. Each stage's time is shown for both sides; the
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

read -r cv_stretch cv_mean cv_blur cv_lookup sigma < <("$py" - "$work" "$width" "$height" "$threads" "$a" "$here/../kernels" "$here" <<'PY'
import os, sys
import cv2
import numpy as np
folder, width, height, threads, a = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
sys.path[:0] = [sys.argv[6], sys.argv[7]]
from hdrlook_peer import timed_look
cv2.setNumThreads(threads)
photo = np.fromfile(os.path.join(folder, 'photo.bgra'), dtype=np.uint8).reshape(height, width, 4)
print(*timed_look(photo, a)[:5])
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
