#!/usr/bin/env bash
# The tone-mapping engine's adaptive logarithmic operator (statistics pass and
# mapping, bias 0.85, gamma 0.7) on the generated 6000 x 4000 photo, against
# pfstmo_drago03 (the pfs pipe with the operator minus the same pipe without it)
# and OpenCV's TonemapDrago on the float photo, every side on our thread count
# (OMP_NUM_THREADS, cv2.setNumThreads). Ratios are ours / peer: below 1.0 we are
# faster. The SSIM of our result against OpenCV's is reported beside (the two
# apply gamma at different points, so it is no target); the peak is what our run
# held above the photo, against four planes, a level plane and the result.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
peer_require bench_tonemapengine pfstmo_drago03 pfstmo
peer_require bench_tonemapengine pfsinppm pfstools
peer_opencv_threads
export OMP_NUM_THREADS=$threads
read -r width height < <("$build/bench/bench_tonemapengine" --dump "$work")

ours_run bench_tonemapengine
ours=$(ours_ms BM_DragoEngine)
read -r peak image < <(ours_peak BM_DragoEnginePeak)
bound=$(python3 - "$work/ours.json" <<'PY'
import json, sys
print([b['bound_mb'] for b in json.load(open(sys.argv[1]))['benchmarks']
       if b['name'].startswith('BM_DragoEnginePeak') and b.get('aggregate_name') == 'median'][0])
PY
)

with_op() { pfsinppm "$work/photo.ppm" | pfstmo_drago03 -b 0.85 | pfsoutppm "$work/pfs.ppm"; }
io_only() { pfsinppm "$work/photo.ppm" | pfsoutppm "$work/io.ppm"; }
full=$(peer_median_ms with_op)
io=$(peer_median_ms io_only)

read -r cv ssim < <("$py" - "$work" "$width" "$height" "$threads" "$here/../kernels" <<'PY'
import os, sys
import cv2
import numpy as np
folder, width, height, threads = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
sys.path.insert(0, sys.argv[5])
from opencv_peer import median_ms
cv2.setNumThreads(threads)
bgra = np.fromfile(os.path.join(folder, 'photo.bgra'), dtype=np.uint8).reshape(height, width, 4)
photo = bgra[:, :, :3].astype(np.float32) / 255.0
tonemap = cv2.createTonemapDrago(gamma=0.7, saturation=1.0, bias=0.85)
ms = median_ms(lambda: tonemap.process(photo))
theirs = np.clip(np.nan_to_num(tonemap.process(photo), nan=0.0, posinf=1.0, neginf=0.0) * 255.0, 0, 255).astype(np.uint8)
ours = np.fromfile(os.path.join(folder, 'ours.bgra'), dtype=np.uint8).reshape(height, width, 4)[:, :, :3]

def ssim(a, b):
    a = cv2.cvtColor(a, cv2.COLOR_BGR2GRAY).astype(np.float64)
    b = cv2.cvtColor(b, cv2.COLOR_BGR2GRAY).astype(np.float64)
    c1, c2 = (0.01 * 255) ** 2, (0.03 * 255) ** 2
    blur = lambda x: cv2.GaussianBlur(x, (11, 11), 1.5)
    ma, mb = blur(a), blur(b)
    va, vb, cov = blur(a * a) - ma * ma, blur(b * b) - mb * mb, blur(a * b) - ma * mb
    return float(np.mean((2 * ma * mb + c1) * (2 * cov + c2) / ((ma * ma + mb * mb + c1) * (va + vb + c2))))

print(ms, ssim(ours, theirs))
PY
)

"$py" - "$threads" "$width" "$height" "$ours" "$full" "$io" "$cv" "$ssim" "$peak" "$bound" <<'PY'
import sys
from benchrow import bound_row, ratio_row
threads, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
ours, full, io, cv, ssim, peak, bound = map(float, sys.argv[4:])
pfs = full - io
print(f"{width} x {height}, {threads} threads, bias 0.85, gamma 0.7")
print(f"drago vs pfstmo   {ours:9.1f} ms   pfstmo_drago03 (pipe {full:.0f} ms minus I/O {io:.0f} ms) {pfs:9.1f} ms")
ratio_row('drago vs pfstmo_drago03', ours, pfs, 'pfstmo_drago03 pipe minus I/O')
print(f"drago vs OpenCV   {ours:9.1f} ms   cv2 TonemapDrago.process {cv:9.1f} ms")
ratio_row('drago vs OpenCV', ours, cv, 'cv2 TonemapDrago.process')
print(f"SSIM of ours against the OpenCV result: {ssim:.3f} (reported, no target)")
print(f"peak memory above the photo {peak:.1f} MB (four planes, level plane, result: {bound:.1f} MB)")
bound_row('drago peak memory', peak, 'MB', bound)
PY
