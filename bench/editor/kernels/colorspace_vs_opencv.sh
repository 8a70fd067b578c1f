#!/usr/bin/env bash
# Our colour-space, lens, resampling and paint-bucket kernels against OpenCV and
# numpy on one generated 24-megapixel image, at the same thread count
# (LV_BENCH_THREADS, by default all cores): "Rgb2HSV", "Rgb2LAB" and "Rgb2YUV"
# beside cv2.cvtColor (HSV_FULL, float Lab, YUV; the BGR and float copies made
# beforehand); "Distortion" (k = 1) beside cv2.remap, cubic, with the same map,
# built outside the timing; "ScaleDownSupersample" to a third beside cv2.resize
# INTER_AREA; "ScaleUpLanczos" of a 3000 x 2000 crop to 6000 x 4000 beside
# INTER_LANCZOS4; "BucketCompress" beside numpy.packbits of the mask; "BucketUpdate"
# beside cv2.addWeighted copied through the mask. Ratios are ours / peer: below 1.0
# we are faster. Our peak memory above the source is printed beside the image size.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
peer_require bench_colorspace "$py" python3
peer_opencv_threads
read -r width height < <("$build/bench/bench_colorspace" --dump "$work/image.bgra")
LV_BENCH_MASK="$work/mask.raw" "$build/bench/bench_colorspace" --mask

ours_run bench_colorspace
names=("BM_Rgb2HSV<0>" BM_Rgb2LAB BM_Rgb2YUV BM_Distortion BM_ScaleDownSupersample BM_ScaleUpLanczos
  BM_BucketCompress BM_BucketUpdate)
ours=()
peaks=()
for name in "${names[@]}"; do
  ours+=("$(ours_ms "$name")")
  peaks+=("$(ours_peak "$name" | tr ' ' '/')")
done

"$py" - "$here" "$work/image.bgra" "$work/mask.raw" "$width" "$height" "$threads" "${ours[@]}" "${peaks[@]}" <<'PY'
import sys
sys.path.insert(0, sys.argv.pop(1))
import cv2
import numpy as np
from opencv_peer import median_ms

raw, maskraw, width, height, threads = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
ours = list(map(float, sys.argv[6:14]))
peaks = sys.argv[14:22]
cv2.setNumThreads(threads)
image = np.fromfile(raw, dtype=np.uint8).reshape(height, width, 4)
mask = np.fromfile(maskraw, dtype=np.uint8).reshape(height, width)

bgr = cv2.cvtColor(image, cv2.COLOR_BGRA2BGR)
bgrf = bgr.astype(np.float32) / 255.0
out3 = np.empty_like(bgr)
out3f = np.empty_like(bgrf)
out4 = np.empty_like(image)

# The lens map of "Distortion" with k = 1, no crop: zoom from the edge midpoints.
k = 1.0
def scale(f):
    return np.where(f == 0, 1.0, np.arctan(f) / np.where(f == 0, 1.0, f))
e, g = width // 2, height // 2
l = np.hypot(e, g)
profile = lambda rn: scale((1 - rn) * k * 0.5 + 1)
zx = width / (width - 2 * (e - e * profile(e / l) - 1))
zy = height / (height - 2 * (g - g * profile(g / l) - 1))
cx, cy = width / 2.0, height / 2.0
R = np.hypot(cx, cy)
ys, xs = np.mgrid[0:height, 0:width].astype(np.float64)
dx, dy = xs - cx, ys - cy
r = np.hypot(dx, dy)
a = profile(r / R)
mapx = (cx + dx * a * zx).astype(np.float32)
mapy = (cy + dy * a * zy).astype(np.float32)
del ys, xs, dx, dy, r, a

third = cv2.resize(image, (width // 3, height // 3), interpolation=cv2.INTER_AREA)
crop = image[1000:3000, 1500:4500].copy()
big = np.empty((4000, 6000, 4), dtype=np.uint8)
colour = np.empty_like(image)
colour[:] = (0, 140, 255, 255)
blended = np.empty_like(image)
inside = (mask < 255).astype(np.uint8)
bucket = image.copy()

from benchrow import ratio_row
peer = [
    ("Rgb2HSV", "cvtColor BGR2HSV_FULL", lambda: cv2.cvtColor(bgr, cv2.COLOR_BGR2HSV_FULL, dst=out3)),
    ("Rgb2LAB", "cvtColor BGR2Lab, float", lambda: cv2.cvtColor(bgrf, cv2.COLOR_BGR2Lab, dst=out3f)),
    ("Rgb2YUV", "cvtColor BGR2YUV", lambda: cv2.cvtColor(bgr, cv2.COLOR_BGR2YUV, dst=out3)),
    ("Distortion, k 1", "remap, cubic", lambda: cv2.remap(image, mapx, mapy, cv2.INTER_CUBIC, dst=out4,
                                                        borderMode=cv2.BORDER_CONSTANT, borderValue=0)),
    ("ScaleDownSupersample 1/3", "resize INTER_AREA",
     lambda: cv2.resize(image, (width // 3, height // 3), dst=third, interpolation=cv2.INTER_AREA)),
    ("ScaleUpLanczos 3000->6000", "resize INTER_LANCZOS4",
     lambda: cv2.resize(crop, (6000, 4000), dst=big, interpolation=cv2.INTER_LANCZOS4)),
    ("BucketCompress", "numpy.packbits", lambda: np.packbits(mask != 0, axis=1)),
    ("BucketUpdate, colour", "addWeighted + copyTo",
     lambda: cv2.copyTo(cv2.addWeighted(image, 0.45, colour, 0.55, 0, dst=blended), inside, bucket)),
]
print(f"24 MP, {threads} threads; peer maps, copies and masks made outside the timing")
for (name, peer_name, call), o, peak in zip(peer, ours, peaks):
    p = median_ms(call)
    mb, image_mb = peak.split('/')
    print(f"{name:<28}{o:9.1f} ms   {peer_name:<24}{p:9.1f} ms   ours / peer = {o / p:5.2f}   "
          f"peak {float(mb):6.0f} MB above a {float(image_mb):4.0f} MB source")
    ratio_row(name, o, p, "cv2." + peer_name if peer_name.startswith(('cvt', 'remap', 'resize')) else peer_name)
PY
