#!/usr/bin/env bash
# The curves tool on the generated 6000 x 4000 photo against python3-opencv on the
# same photo at the same thread count (LV_BENCH_THREADS, by default all cores, at
# most 16): the curve worker's "Lut" pass beside cv2.LUT with one table per colour,
# and the round trip of one curve change on the panel (editor signal to preview
# shown) against its target of 100 ms. Ratios are ours / peer: below 1.0 we are
# faster. Also prints the pass's peak memory above the photo against the photo.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_curvespanel python3 python3
py=/usr/bin/python3
peer_opencv_threads
read -r width height < <("$build/bench/bench_curvespanel" --dump "$work/image.bgra")

ours_run bench_curvespanel
pass=$(ours_ms BM_LutPass)
trip=$(ours_ms BM_CurveToPreview)
read -r peak image < <(ours_peak BM_LutPass)

peer=$("$py" - "$work/image.bgra" "$width" "$height" "$threads" <<'PY'
import statistics, sys, time
import cv2
import numpy as np

raw, w, h, threads = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
cv2.setNumThreads(threads)
img = np.fromfile(raw, dtype=np.uint8).reshape(h, w, 4)
out = np.empty_like(img)
# An S curve for the colours, alpha unchanged, as one 4-channel table.
x = np.arange(256, dtype=np.float64)
s = np.clip(x + 20 * np.sin((x - 128) / 128 * np.pi) * -1, 0, 255).astype(np.uint8)
table = np.stack([s, s, s, x.astype(np.uint8)], axis=1).reshape(256, 1, 4)

def lut():
    cv2.LUT(img, table, dst=out)

lut()
times = []
for _ in range(5):
    t = time.perf_counter()
    lut()
    times.append((time.perf_counter() - t) * 1000)
print(statistics.median(times))
PY
)

echo "6000 x 4000, $threads threads"
"$py" -c "import sys; o, p = map(float, sys.argv[1:3]); print(f'Lut pass      {o:8.1f} ms   cv2.LUT 4 channels {p:8.1f} ms   ours / peer = {o / p:5.2f}')" "$pass" "$peer"
bench_ratio "Lut pass" "$pass" "$peer" "cv2.LUT 4 channels"
"$py" -c "import sys; t = float(sys.argv[1]); print(f'curve change to preview shown {t:8.1f} ms   target 100 ms   ours / target = {t / 100:5.2f}')" "$trip"
bench_bound "curve change to preview shown" "$trip" ms 100
"$py" -c "import sys; k, i = map(float, sys.argv[1:3]); print(f'Lut pass peak above the photo {k:8.1f} MB   result {i:8.1f} MB   peak / result = {k / i:5.2f}')" "$peak" "$image"
