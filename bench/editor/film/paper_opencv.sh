#!/usr/bin/env bash
# The paper worker and the three-picture overlay list on the generated 6000 x 4000
# photo against python3-opencv on the same photo and pictures at the same thread
# count (LV_BENCH_THREADS, by default all cores, at most 16). Each side reads its
# pictures from their PNG files in the timing, as the workers do:
# - paper: read the 1500 x 1000 paper, resize it to the photo (bilinear, as it is enlarged), the luminance
#   of every pixel scaled by (paper red - 120) / 120 and added to each channel;
# - overlay list: read and resize three pictures (bilinear, as they are enlarged), then overlay at 100 %,
#   multiply at 80 % and screen at 60 %, each onto the result so far.
# Ratios are ours / peer: below 1.0 we are faster. Also prints each worker's peak
# memory above the photo against the photo (result + the picture at photo size +
# one scratch means at most three photos above it).
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_paper python3 python3
py=/usr/bin/python3
peer_opencv_threads
read -r width height < <("$build/bench/bench_paper" --dump "$work/image.bgra")
"$build/bench/bench_paper" --dump-pictures "$work/pictures"

ours_run bench_paper
paper=$(ours_ms BM_Paper)
list=$(ours_ms BM_OverlayList)
peaks=$(ours_peaks Paper OverlayList | tr '\n' ' ')
read -r _ image < <(ours_peak BM_Paper)

read -r ppaper plist < <("$py" - "$work/image.bgra" "$width" "$height" "$threads" "$work/pictures" <<'PY'
import statistics, sys, time
import cv2
import numpy as np

raw, w, h, threads, folder = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
cv2.setNumThreads(threads)
img = np.fromfile(raw, dtype=np.uint8).reshape(h, w, 4)

def read(name):
    return cv2.imread(folder + "/" + name, cv2.IMREAD_COLOR)

def resized(name):
    return cv2.cvtColor(cv2.resize(read(name), (w, h), interpolation=cv2.INTER_LINEAR), cv2.COLOR_BGR2BGRA)

def paper():
    d = cv2.resize(read("paper-120.png")[:, :, 2], (w, h), interpolation=cv2.INTER_LINEAR)
    lum = cv2.transform(img[:, :, :3], np.array([[0.11, 0.59, 0.3]], dtype=np.float32)).astype(np.float32)
    factor = cv2.subtract(d.astype(np.float32), 120.0) * (1.0 / 120.0)
    new = np.clip(cv2.add(lum, cv2.multiply(lum, factor)), 0, 255)
    delta = cv2.subtract(new, lum)
    out = cv2.add(img.astype(np.float32), cv2.merge([delta, delta, delta, np.zeros_like(delta)]))
    return np.clip(out, 0, 255).astype(np.uint8)

def mix(blended, base, amount):
    return cv2.addWeighted(blended, amount, base, 1 - amount, 0)

def screen(a, b):
    return cv2.bitwise_not(cv2.multiply(cv2.bitwise_not(a), cv2.bitwise_not(b), scale=1 / 255))

def overlay(a, b):
    low = cv2.multiply(a, b, scale=2 / 255)
    high = cv2.bitwise_not(cv2.multiply(cv2.bitwise_not(a), cv2.bitwise_not(b), scale=2 / 255))
    cv2.copyTo(low, cv2.compare(a, 128, cv2.CMP_LT), high)
    return high

def overlay_list():
    r = overlay(img, resized("a.png"))
    r = mix(cv2.multiply(r, resized("b.png"), scale=1 / 255), r, 0.8)
    return mix(screen(r, resized("c.png")), r, 0.6)

def median(fn):
    fn()
    times = []
    for _ in range(5):
        t = time.perf_counter()
        fn()
        times.append((time.perf_counter() - t) * 1000)
    return statistics.median(times)

print(median(paper), median(overlay_list))
PY
)

echo "6000 x 4000, $threads threads"
"$py" - "$paper" "$ppaper" "$list" "$plist" "$image" $peaks <<'PY'
import sys
from benchrow import ratio_row, bound_row
a = list(map(float, sys.argv[1:]))
rows = [("Paper", a[0], a[1], "read, resize, luminance scale"),
        ("Overlay list", a[2], a[3], "three reads, resizes, blends")]
for (name, o, p, peer) in rows:
    print(f"{name:13} {o:8.1f} ms   {peer:30} {p:8.1f} ms   ours / peer = {o / p:5.2f}")
    ratio_row(name, o, p, peer)
image = a[4]
for (name, peak) in zip(("Paper", "Overlay list"), a[5:7]):
    print(f"{name:13} peak above the photo {peak:8.1f} MB   photo {image:8.1f} MB   peak / photo = {peak / image:5.2f} (target 3.00)")
    bound_row(f"peak memory of {name}", peak, "MB", 3 * image)
PY
