#!/usr/bin/env bash
# The film worker's picture modes on the generated 6000 x 4000 photo against
# python3-opencv on the same photo and pictures at the same thread count
# (LV_BENCH_THREADS, by default all cores, at most 16). Each side reads its picture
# from its PNG file in the timing, as the worker does:
# - "LightLeak" fill with screen at 90 %: resize the 2:1 leak to cover the photo,
#   cut the middle, screen it over the photo and mix by the opacity;
# - "Overlay" in overlay mode at 80 %, not stretched: cut the square overlay to 3:2
#   about its centre, resize it to the photo, the overlay formula, mix;
# - "Dirt" with its shadow at 80 %: the overlay less its copy moved one pixel up and
#   left, inverted, resized and multiplied at 37 %, then the overlay resized and
#   screened at 80 % (two reads, as the worker's two passes).
# The overlay and dirt also run "kept": our worker has decoded its picture in an
# earlier run and keeps it (a slider moved in a tab); the peer then works on its
# picture decoded once before the timing.
# Ratios are ours / peer: below 1.0 we are faster. Also prints each mode's peak
# memory above the photo against the photo (source + result + the overlay at photo
# size + one scratch means at most three photos above it).
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_filmmodes python3 python3
py=/usr/bin/python3
peer_opencv_threads
read -r width height < <("$build/bench/bench_filmmodes" --dump "$work/image.bgra")
"$build/bench/bench_filmmodes" --dump-pictures "$work/pictures"

ours_run bench_filmmodes
leak=$(ours_ms BM_LightLeakFill)
overlay=$(ours_ms BM_OverlayCut)
dirt=$(ours_ms BM_DirtShadow)
overlayk=$(ours_ms BM_OverlayCutKept)
dirtk=$(ours_ms BM_DirtShadowKept)
peaks=$(ours_peaks LightLeakFill OverlayCut DirtShadow | tr '\n' ' ')
read -r _ image < <(ours_peak BM_LightLeakFill)

read -r pleak poverlay pdirt poverlayk pdirtk < <("$py" - "$work/image.bgra" "$width" "$height" "$threads" "$work/pictures" <<'PY'
import statistics, sys, time
import cv2
import numpy as np

raw, w, h, threads, folder = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
cv2.setNumThreads(threads)
img = np.fromfile(raw, dtype=np.uint8).reshape(h, w, 4)

def read(name):
    return cv2.cvtColor(cv2.imread(folder + "/" + name, cv2.IMREAD_COLOR), cv2.COLOR_BGR2BGRA)

def mix(blended, amount):
    return cv2.addWeighted(blended, amount, img, 1 - amount, 0)

def screen(a, b):
    return cv2.bitwise_not(cv2.multiply(cv2.bitwise_not(a), cv2.bitwise_not(b), scale=1 / 255))

def cut(ov):
    oh, ow = ov.shape[:2]
    u, v = ow / oh, w / h
    mx = int(oh * (u - v) * 0.5) if u > v else 0
    my = int(ow * (1 / u - 1 / v) * 0.5) if u < v else 0
    return ov[my:oh - my, mx:ow - mx]

def leak():
    lk = read("leak.png")
    lh, lw = lk.shape[:2]
    s = max(w / lw, h / lh)
    sw, sh = int(round(lw * s)), int(round(lh * s))
    big = cv2.resize(lk, (sw, sh), interpolation=cv2.INTER_LINEAR)
    x, y = (sw - w) // 2, (sh - h) // 2
    return mix(screen(img, big[y:y + h, x:x + w]), 0.9)

def overlay(picture=None):
    ov = cv2.resize(cut(read("overlay.png") if picture is None else picture), (w, h), interpolation=cv2.INTER_LINEAR)
    low = cv2.multiply(img, ov, scale=2 / 255)
    high = cv2.bitwise_not(cv2.multiply(cv2.bitwise_not(img), cv2.bitwise_not(ov), scale=2 / 255))
    mask = cv2.compare(img, 128, cv2.CMP_LT)
    cv2.copyTo(low, mask, high)
    return mix(high, 0.8)

def dirt(picture=None):
    ov = cut(read("overlay.png") if picture is None else picture)
    moved = np.zeros_like(ov)
    moved[:-1, :-1] = ov[1:, 1:]
    edge = cv2.bitwise_not(cv2.subtract(moved, ov))
    edge = cv2.resize(edge, (w, h), interpolation=cv2.INTER_LINEAR)
    first = cv2.addWeighted(cv2.multiply(img, edge, scale=1 / 255), 0.37, img, 0.63, 0)
    ov = cv2.resize(cut(read("overlay.png") if picture is None else picture), (w, h), interpolation=cv2.INTER_LINEAR)
    return cv2.addWeighted(screen(first, ov), 0.8, first, 0.2, 0)

def median(fn):
    fn()
    times = []
    for _ in range(5):
        t = time.perf_counter()
        fn()
        times.append((time.perf_counter() - t) * 1000)
    return statistics.median(times)

kept = read("overlay.png")
print(median(leak), median(overlay), median(dirt), median(lambda: overlay(kept)), median(lambda: dirt(kept)))
PY
)

echo "6000 x 4000, $threads threads"
"$py" - "$leak" "$pleak" "$overlay" "$poverlay" "$dirt" "$pdirt" "$overlayk" "$poverlayk" "$dirtk" "$pdirtk" \
  "$image" $peaks <<'PY'
import sys
from benchrow import ratio_row, bound_row
a = list(map(float, sys.argv[1:]))
rows = [("LightLeak fill", a[0], a[1], "resize, cut, screen"),
        ("Overlay, cut", a[2], a[3], "cut, resize, overlay"),
        ("Dirt, shadow", a[4], a[5], "shift, subtract, two blends"),
        ("Overlay, kept", a[6], a[7], "the same, picture decoded"),
        ("Dirt, kept", a[8], a[9], "the same, picture decoded")]
a = a[:6] + a[10:]
for (name, o, p, peer) in rows:
    print(f"{name:15} {o:8.1f} ms   {peer:28} {p:8.1f} ms   ours / peer = {o / p:5.2f}")
    ratio_row(name, o, p, peer)
image = a[6]
for (name, peak) in zip(("LightLeak", "Overlay", "Dirt"), a[7:10]):
    print(f"{name:10} peak above the photo {peak:8.1f} MB   photo {image:8.1f} MB   peak / photo = {peak / image:5.2f} (target 3.00)")
    bound_row(f"peak memory of {name}", peak, "MB", 3 * image)
PY
