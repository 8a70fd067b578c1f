#!/usr/bin/env bash
# The sharpen, blur, box blur, lens blur, bloom and vignette workers at their
# default levels on the generated 6000 x 4000 photo against python3-opencv doing
# the same work on the same photo at the same thread count (LV_BENCH_THREADS, by
# default all cores, at most 16): GaussianBlur + addWeighted, GaussianBlur, blur,
# filter2D with the same disc, GaussianBlur + a tone table + the screen blend, and
# a radial mask blended towards black. Ratios are ours / peer: below 1.0 we are
# faster. Ends with the memory each of our runs adds beyond its source.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_sharpen python3 python3
py=/usr/bin/python3
peer_opencv_threads
read -r width height < <("$build/bench/bench_sharpen" --dump "$work/image.bgra")

ours_run bench_sharpen
declare -A ours
for name in Sharpen Blur BoxBlur LensBlur Bloom Vignette; do
  ours[$name]=$(ours_ms "BM_$name")
done

# The default levels on a shorter side of 4000: sharpen and blur radius 12.5
# (tent), box and lens radius 20, bloom blur 75 px with contrast 50 at 50 %,
# vignette amount 50.
peers=$("$py" - "$work/image.bgra" "$width" "$height" "$threads" <<'PY'
import math, statistics, sys, time
import cv2
import numpy as np

raw, w, h, threads = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
cv2.setNumThreads(threads)
img = np.fromfile(raw, dtype=np.uint8).reshape(h, w, 4)
out = np.empty_like(img)
tmp = np.empty_like(img)

def ms(call, runs=5):
    call()
    times = []
    for _ in range(runs):
        t = time.perf_counter()
        call()
        times.append((time.perf_counter() - t) * 1000)
    return statistics.median(times)

def tent_sigma(r):
    # The deviation of the weights r + 1 - k, k = -ceil(r) .. ceil(r).
    n = math.ceil(r)
    ws = [(k, r + 1 - abs(k)) for k in range(-n, n + 1)]
    return math.sqrt(sum(wt * k * k for k, wt in ws) / sum(wt for _, wt in ws))

def sharpen():
    cv2.GaussianBlur(img, (0, 0), tent_sigma(12.5), dst=tmp, borderType=cv2.BORDER_REPLICATE)
    cv2.addWeighted(img, 1.42, tmp, -0.42, 0, dst=out)

def blur():
    cv2.GaussianBlur(img, (0, 0), tent_sigma(12.5), dst=out, borderType=cv2.BORDER_REPLICATE)

def box():
    cv2.blur(img, (41, 41), dst=out, borderType=cv2.BORDER_REPLICATE)

r = 20
yy, xx = np.mgrid[-r:r + 1, -r:r + 1]
disc = (xx * xx + yy * yy <= r * (r + 1)).astype(np.float32)
disc /= disc.sum()
def lens():
    cv2.filter2D(img, -1, disc, dst=out, borderType=cv2.BORDER_REPLICATE)

table = np.clip(np.round((np.arange(256) - 128) * 1.5 + 128), 0, 255).astype(np.uint8)
def bloom():
    cv2.GaussianBlur(img, (0, 0), tent_sigma(75.0), dst=tmp, borderType=cv2.BORDER_REPLICATE)
    cv2.LUT(tmp, table, dst=tmp)
    inv = cv2.multiply(cv2.bitwise_not(img), cv2.bitwise_not(tmp), scale=1 / 255)
    screen = cv2.bitwise_not(inv)
    cv2.addWeighted(img, 0.5, screen, 0.5, 0, dst=out)

def vignette():
    d = math.hypot(w, h)
    outer = 0.5 * d
    inner = 0.25 * d
    ys = (np.arange(h, dtype=np.float32) - h / 2) ** 2
    xs = (np.arange(w, dtype=np.float32) - w / 2) ** 2
    dist = cv2.sqrt(ys[:, None] + xs[None, :])
    t = np.clip((dist - inner) / (outer - inner), 0, 1)
    ease = np.where(t < 0.5, 2 * t * t, 1 - (-2 * t + 2) ** 2 / 2) * 0.6
    keep = cv2.merge([1 - ease] * 4)
    cv2.multiply(img, keep, dst=out, dtype=cv2.CV_8U)

for f in (sharpen, blur, box, lens, bloom, vignette):
    print(ms(f))
PY
)
read -r -d '' cv_sharpen cv_blur cv_box cv_lens cv_bloom cv_vignette <<<"$peers" || true

echo "6000 x 4000, $threads threads, default levels"
row() {
  "$py" -c "import sys; n, o, p, q = sys.argv[1:]; print(f'{n:<10}{float(o):9.1f} ms   {p:<44}{float(q):9.1f} ms   ours / peer = {float(o) / float(q):5.2f}')" "$@"
  bench_ratio "$1" "$2" "$4" "$3"
}
row Sharpen "${ours[Sharpen]}" "cv2.GaussianBlur + addWeighted" "$cv_sharpen"
row Blur "${ours[Blur]}" "cv2.GaussianBlur" "$cv_blur"
row BoxBlur "${ours[BoxBlur]}" "cv2.blur 41 x 41" "$cv_box"
row LensBlur "${ours[LensBlur]}" "cv2.filter2D, the same disc" "$cv_lens"
row Bloom "${ours[Bloom]}" "cv2.GaussianBlur + LUT + screen blend" "$cv_bloom"
row Vignette "${ours[Vignette]}" "radial mask, multiply" "$cv_vignette"
"$build/bench/bench_sharpen" --peak || true
