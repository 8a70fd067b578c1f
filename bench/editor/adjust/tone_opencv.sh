#!/usr/bin/env bash
# The channel mixer, colour balance and white balance workers on the generated
# 6000 x 4000 photo against python3-opencv doing the same work on the same photo at
# the same thread count (LV_BENCH_THREADS, by default all cores, at most 16):
# cv2.transform with the same 3 x 4 matrix, cv2.LUT with three tables, and
# cv2.multiply by the channel gains plus cv2.LUT. Ratios are ours / peer: below 1.0
# we are faster. Also prints each run against one thread's memcpy of the photo
# (target 1.5 times) and the luminosity-keeping variants.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_tone python3 python3
py=/usr/bin/python3
peer_opencv_threads
read -r width height < <("$build/bench/bench_tone" --dump "$work/image.bgra")

ours_run bench_tone
declare -A ours
for name in ChannelMixer ColorBalance ColorBalanceLuminosity WhiteBalance WhiteBalanceLuminosity Memcpy; do
  ours[$name]=$(ours_ms "BM_$name")
done

peers=$("$py" - "$work/image.bgra" "$width" "$height" "$threads" <<'PY'
import statistics, sys, time
import cv2
import numpy as np

raw, w, h, threads = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
cv2.setNumThreads(threads)
img = np.fromfile(raw, dtype=np.uint8).reshape(h, w, 4)
bgr = np.ascontiguousarray(img[:, :, :3])
out = np.empty_like(bgr)

def ms(call, runs=5):
    call()
    times = []
    for _ in range(runs):
        t = time.perf_counter()
        call()
        times.append((time.perf_counter() - t) * 1000)
    return statistics.median(times)

# Rows b, g, r of the mix, in the byte order of the photo.
m = np.array([[0.70, 0.20, 0.10, -4 * 2.55],
              [0.00, 1.00, 0.00, 0.0],
              [0.00, 0.30, 0.80, 5 * 2.55]], dtype=np.float32)
def mixer():
    cv2.transform(bgr, m, dst=out)

tables = np.stack([np.clip(np.arange(256) * k, 0, 255).astype(np.uint8) for k in (0.9, 1.05, 1.1)], axis=1)
table3 = tables.reshape(256, 1, 3)
def balance():
    cv2.LUT(bgr, table3, dst=out)

gains = (1.3, 1.1, 1.0, 0.0)
tone = np.clip(np.arange(256) * 0.996, 0, 255).astype(np.uint8)
def white():
    cv2.multiply(bgr, gains, dst=out)
    cv2.LUT(out, tone, dst=out)

for f in (mixer, balance, white):
    print(ms(f))
PY
)
read -r -d '' cv_mixer cv_balance cv_white <<<"$peers" || true

echo "6000 x 4000, $threads threads; memcpy of the photo on one thread: ${ours[Memcpy]} ms"
row() {
  "$py" -c "import sys; n, o, p, q, c = sys.argv[1:]; print(f'{n:<24}{float(o):8.1f} ms   {p:<28}{float(q):8.1f} ms   ours / peer = {float(o) / float(q):5.2f}'); print(f'{n:<24}/ memcpy = {float(o) / float(c):5.2f} (target 1.5)')" "$@" "${ours[Memcpy]}"
  bench_ratio "$1" "$2" "$4" "$3"
  bench_ratio "$1" "$2" "${ours[Memcpy]}" "memcpy, one thread" 1.5
}
row ChannelMixer "${ours[ChannelMixer]}" "cv2.transform 3 x 4" "$cv_mixer"
row ColorBalance "${ours[ColorBalance]}" "cv2.LUT" "$cv_balance"
row ColorBalanceLuminosity "${ours[ColorBalanceLuminosity]}" "cv2.LUT" "$cv_balance"
row WhiteBalance "${ours[WhiteBalance]}" "cv2.multiply + cv2.LUT" "$cv_white"
row WhiteBalanceLuminosity "${ours[WhiteBalanceLuminosity]}" "cv2.multiply + cv2.LUT" "$cv_white"
