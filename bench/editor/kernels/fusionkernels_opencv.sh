#!/usr/bin/env bash
# Our exposure-fusion and image-stacking kernels against OpenCV on three-channel
# float matrices of one generated 24-megapixel image, at the same thread count
# (LV_BENCH_THREADS, by default all cores; cv2.setNumThreads the same). Ratios are
# ours / peer: below 1.0 we are faster. The pyramid kernels' peak (their
# destination is made inside each run) is bounded by the destination plus a ring
# of five filtered rows per band.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
py=/usr/bin/python3
peer_require bench_fusionkernels "$py" python3
peer_opencv_threads
read -r width height < <("$build/bench/bench_fusionkernels" --dump "$work/image.bgra")

ours_run bench_fusionkernels
echo "24 MP float BGR, $threads threads"
"$py" - "$work/image.bgra" "$width" "$height" "$threads" "$work/ours.json" <<'PY'
import json, statistics, sys, time
import cv2, numpy as np
from benchrow import ratio_row, bound_row
raw, w, h, threads, ours_json = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
cv2.setNumThreads(threads)
bgra = np.fromfile(raw, dtype=np.uint8).reshape(h, w, 4)
bgr = bgra[:, :, :3].astype(np.float32)
other = np.ascontiguousarray(bgra[:, ::-1, :3])
bgr8 = np.ascontiguousarray(bgra[:, :, :3])
half = cv2.pyrDown(bgr)
taps = np.array([0.05, 0.25, 0.4, 0.25, 0.05], np.float32)

def median_ms(fn, runs=5):
    fn()
    times = []
    for _ in range(runs):
        t = time.perf_counter()
        fn()
        times.append((time.perf_counter() - t) * 1000.0)
    return statistics.median(times)

runs = json.load(open(ours_json))['benchmarks']
def ours(name):
    sel = [b for b in runs if b['name'].split('/')[0] == 'BM_' + name]
    med = [b['real_time'] for b in sel if b['name'].endswith('_median')]
    return (med or [b['real_time'] for b in sel if b.get('run_type', 'iteration') == 'iteration'])[0]
def peak(name):
    return max(b['peak_mb_above_source'] for b in runs
               if b['name'].split('/')[0] == 'BM_' + name and b.get('run_type') == 'iteration')

rows = [
    ("HDRPyramidDown", "cv2.pyrDown", lambda: cv2.pyrDown(bgr)),
    ("HDRPyramidUp", "cv2.pyrUp", lambda: cv2.pyrUp(half, dstsize=(w, h))),
    ("ImageStacksConv", "cv2.sepFilter2D 5 taps", lambda: cv2.sepFilter2D(bgr, -1, taps, taps, borderType=cv2.BORDER_REFLECT)),
    ("ImageStacksResizeLinear", "cv2.resize INTER_LINEAR", lambda: cv2.resize(bgr, (w // 2, h // 2), interpolation=cv2.INTER_LINEAR)),
    ("ImageStacksResizeNearest", "cv2.resize INTER_NEAREST", lambda: cv2.resize(bgr, (w // 2, h // 2), interpolation=cv2.INTER_NEAREST)),
    ("ImageStacksGray", "cv2.cvtColor BGR2GRAY", lambda: cv2.cvtColor(bgr, cv2.COLOR_BGR2GRAY)),
    ("HDRConvertImage", "cvtColor BGRA2BGR, astype float32", lambda: cv2.cvtColor(bgra, cv2.COLOR_BGRA2BGR).astype(np.float32)),
    ("HDRArrayConvert", "astype uint8", lambda: bgr.astype(np.uint8)),
    ("ImageStacksPSNR", "cv2.PSNR", lambda: cv2.PSNR(bgr8, other)),
]
for name, peer_name, fn in rows:
    o, p = ours(name), median_ms(fn)
    print(f"{name:<26}{o:9.1f} ms   {peer_name:<36}{p:9.1f} ms   ours / peer = {o / p:5.2f}")
    ratio_row(name, o, p, peer_name)
# Destination plus five rows of up to 16-float-rounded elements per band.
ring = lambda cols: 5 * ((cols * 3 + 15) // 16 * 16) * 4 * threads / 2**20
down_mb = (w + 1) // 2 * ((h + 1) // 2) * 12 / 2**20
up_mb = w * h * 12 / 2**20
bound_row("HDRPyramidDown peak", peak("HDRPyramidDown"), "MB", down_mb + ring((w + 1) // 2))
bound_row("HDRPyramidUp peak", peak("HDRPyramidUp"), "MB", up_mb + 3 / 5 * ring(w))
PY
