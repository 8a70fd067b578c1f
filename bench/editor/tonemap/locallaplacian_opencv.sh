#!/usr/bin/env bash
# The local Laplacian operator at the local Laplacian panel's first settings
# (gamma 0.5, alpha 1, beta 0.1, sigma 0.25, 40 references) on the generated
# 6000 x 4000 photo, against the same fast local Laplacian in OpenCV and NumPy
# (locallaplacian_peer.py: cv2.pyrDown levels, per reference the remapping,
# cv2.pyrDown / cv2.pyrUp differences and the weighted accumulation, the collapse
# by cv2.pyrUp, the curve and write-back). Both sides on our thread count
# (cv2.setNumThreads; NumPy's element-wise steps use one). The ratio is ours /
# peer: below 1.0 we are faster. The time of one reference is shown for both
# sides (ours: the 40-reference run less the one-reference run, over 39), and the
# peak is what our run held above the photo, its result included, against six
# floats a pixel above source and result.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
[ -x "$build/bench/bench_locallaplacian" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
peer_opencv_threads
read -r width height < <("$build/bench/bench_locallaplacian" --dump "$work")

ours_repetitions=3
ours_run bench_locallaplacian
ours=$(ours_ms BM_LocalLaplacian)
one=$(ours_ms BM_LocalLaplacianOneReference)
read -r peak image < <(ours_peak BM_LocalLaplacianPeak)
bound=$("$py" - "$work/ours.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))['benchmarks']
print([b for b in runs if b['name'].startswith('BM_LocalLaplacianPeak')][0]['bound_mb'])
PY
)

read -r cv_log cv_gauss cv_refs cv_collapse cv_write diff < <("$py" - "$work" "$width" "$height" "$threads" "$here" <<'PY'
import os, sys
import cv2
import numpy as np
folder, width, height, threads = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
sys.path.insert(0, sys.argv[5])
from locallaplacian_peer import timed_filter
cv2.setNumThreads(threads)
photo = np.fromfile(os.path.join(folder, 'photo.bgra'), dtype=np.uint8).reshape(height, width, 4)
expansion = np.fromfile(os.path.join(folder, 'expansion.f32'), dtype=np.float32)
ours = np.fromfile(os.path.join(folder, 'ours.bgra'), dtype=np.uint8).reshape(height, width, 4)
result, times = timed_filter(photo, expansion, 0.5, 1.0, 0.1, 0.25, 40)
diff = float(np.abs(result[:, :, :3].astype(np.int32) - ours[:, :, :3].astype(np.int32)).mean())
print(*times, diff)
PY
)

"$py" - "$threads" "$width" "$height" "$ours" "$one" "$cv_log" "$cv_gauss" "$cv_refs" "$cv_collapse" "$cv_write" \
  "$diff" "$peak" "$bound" <<'PY'
import sys
from benchrow import bound_row, ratio_row
threads, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
ours, one, cl, cg, cr, cc, cw, diff, peak, bound = map(float, sys.argv[4:])
peer = cl + cg + cr + cc + cw
print(f"{width} x {height}, {threads} threads; gamma 0.5, alpha 1, beta 0.1, sigma 0.25, 40 references")
print(f"one reference   ours {(ours - one) / 39:9.1f} ms   OpenCV + NumPy {cr / 40:9.1f} ms")
print(f"peer stages     log luminance {cl:.1f}, pyramid {cg:.1f}, references {cr:.1f}, collapse {cc:.1f},"
      f" curve and write-back {cw:.1f} ms")
print(f"whole           ours {ours:9.1f} ms   OpenCV + NumPy {peer:9.1f} ms")
print(f"mean difference of the colour bytes from the peer's result {diff:.2f} (its pyramid filter is OpenCV's)")
ratio_row('local laplacian vs OpenCV', ours, peer, 'cv2 pyrDown/pyrUp + NumPy')
print(f"peak memory above the photo {peak:.1f} MB (six floats a pixel and the result: {bound:.1f} MB)")
bound_row('local laplacian peak memory', peak, 'MB', bound)
PY
