#!/usr/bin/env bash
# The sharpen, blur, smart blur and bloom brushes at strength 100 against OpenCV on
# a 2000 x 2000 stroke over the generated 6000 x 4000 photo, on one thread count for
# both (LV_BENCH_THREADS, by default all cores; cv2.setNumThreads the same). OpenCV
# filters the stroke's square grown by the brush's margin in one piece and blends
# the square back through the stroke mask: sharpen as GaussianBlur + addWeighted at
# amount 100 %, blur as GaussianBlur, smart blur as bilateralFilter (window 2r + 1,
# colour deviation 20, space deviation r / 3), bloom as GaussianBlur + screen; each
# GaussianBlur has the window 2r + 1 and the deviation of our tent of radius r. Our brushes filter 512 x 512 blocks each with its own
# margin (bloom the square at once). Ratios are ours / peer: below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
py=/usr/bin/python3
[ -x "$build/bench/bench_filterbrushes" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
peer_opencv_threads
peer_shm
read -r width height < <("$build/bench/bench_filterbrushes" --dump "$shm/image.bgra")

ours_run bench_filterbrushes
names=(BM_SharpenBrush BM_BlurBrush BM_SmartBlurBrush BM_BloomBrush)
ours=()
for name in "${names[@]}"; do ours+=("$(ours_ms "$name")"); done

peer=$("$py" - "$shm/image.bgra" "$width" "$height" "$threads" "$(dirname "$0")/../kernels" <<'PY'
import math
import sys
import cv2
import numpy as np
raw, width, height, threads = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
sys.path.insert(0, sys.argv[5])
from opencv_peer import median_ms
cv2.setNumThreads(threads)
photo = np.fromfile(raw, dtype=np.uint8).reshape(height, width, 4)
x0, y0, side = 2000, 1000, 2000
short = min(width, height)
# The radii and margins of the four brushes at strength 100 on this photo.
sharpen_r = min(250.0, max(1.0, short * 6.0 / 960))
blur_r = min(250.0, max(1.0, ((short + 25) // 50) * 2.0))
smart_r = 10.0
bloom_r = short / 960 * 36 * 50 / 100
margins = [math.ceil(sharpen_r), math.ceil(blur_r), math.ceil(smart_r), int(bloom_r)]

def crop(m):
    return photo[max(0, y0 - m):min(height, y0 + side + m), max(0, x0 - m):min(width, x0 + side + m)]

def cut(filtered, m):
    top, left = y0 - max(0, y0 - m), x0 - max(0, x0 - m)
    return filtered[top:top + side, left:left + side]

mask = np.full((side, side), 255, np.uint8)
weight = cv2.merge([mask] * 4)
inverse = cv2.bitwise_not(weight)
square = photo[y0:y0 + side, x0:x0 + side]

def blend(flt):
    return cv2.add(cv2.multiply(square, inverse, scale=1 / 255), cv2.multiply(flt, weight, scale=1 / 255))

def tent_blur(image, r):
    k = int(math.ceil(r))
    return cv2.GaussianBlur(image, (2 * k + 1, 2 * k + 1), (((r + 1) ** 2 - 1) / 6.0) ** 0.5)

def sharpen():
    m = margins[0]
    part = crop(m)
    return blend(cut(cv2.addWeighted(part, 2.0, tent_blur(part, sharpen_r), -1.0, 0.0), m))

def blur():
    m = margins[1]
    return blend(cut(tent_blur(crop(m), blur_r), m))

def smart():
    m = margins[2]
    bgr = cv2.cvtColor(crop(m), cv2.COLOR_BGRA2BGR)
    smooth = cv2.cvtColor(cv2.bilateralFilter(bgr, 2 * int(smart_r) + 1, 20, smart_r / 3), cv2.COLOR_BGR2BGRA)
    return blend(cut(smooth, m))

def bloom():
    m = margins[3]
    part = crop(m)
    glow = tent_blur(part, bloom_r)
    screen = 255 - cv2.multiply(255 - part, 255 - glow, scale=1 / 255)
    return blend(cut(screen, m))

print(' '.join(str(median_ms(op, runs=5)) for op in (sharpen, blur, smart, bloom)))
PY
)
rm -f "$shm/image.bgra"

"$py" - "$threads" "$width" "$height" "${ours[*]}" "$peer" <<'PY'
import sys
threads, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
from benchrow import ratio_row
ours = [float(x) for x in sys.argv[4].split()]
peer = [float(x) for x in sys.argv[5].split()]
labels = [('sharpen', 'GaussianBlur + addWeighted'), ('blur (Gaussian)', 'GaussianBlur'),
          ('smart blur', 'bilateralFilter'), ('bloom', 'GaussianBlur + screen')]
print(f"{width} x {height}, {threads} threads, stroke 2000 x 2000, strength 100")
for (name, what), o, p in zip(labels, ours, peer):
    print(f"{name:<18}{o:9.1f} ms   {what:<28}{p:9.1f} ms   ours / peer = {o / p:5.2f}")
    ratio_row(name, o, p, what)
PY
