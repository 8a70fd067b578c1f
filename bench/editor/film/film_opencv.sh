#!/usr/bin/env bash
# The film worker on the generated 6000 x 4000 photo against python3-opencv on the
# same photo at the same thread count (LV_BENCH_THREADS, by default all cores, at
# most 16): "Film" with a curve beside cv2.LUT with one table per colour, "Duotone"
# beside a grey conversion then cv2.LUT, "@Cinema" beside cv2.LUT then a saturation
# table through HLS. Ratios are ours / peer: below 1.0 we are faster. Also prints
# each pass's peak memory above the photo against the photo (source + result + one
# scratch means a peak of at most two photos), and the film panel's click on a curve
# to its preview on a 2560 x 1440 working copy against its target of 100 ms.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_film python3 python3
py=/usr/bin/python3
peer_opencv_threads
read -r width height < <("$build/bench/bench_film" --dump "$work/image.bgra")

ours_run bench_film
film=$(ours_ms BM_FilmCurve)
duotone=$(ours_ms BM_Duotone)
cinema=$(ours_ms BM_Cinema)
click=$(ours_ms BM_ClickToPreview)
peaks=$(ours_peaks FilmCurve Duotone Cinema | tr '\n' ' ')
read -r _ image < <(ours_peak BM_FilmCurve)

read -r pfilm pduotone pcinema < <("$py" - "$work/image.bgra" "$width" "$height" "$threads" <<'PY'
import statistics, sys, time
import cv2
import numpy as np

raw, w, h, threads = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
cv2.setNumThreads(threads)
img = np.fromfile(raw, dtype=np.uint8).reshape(h, w, 4)
x = np.arange(256, dtype=np.float64)
s = np.clip(x + 24 * np.sin(x / 255 * np.pi), 0, 255).astype(np.uint8)
ident = x.astype(np.uint8)
table4 = np.stack([s, s, s, ident], axis=1).reshape(256, 1, 4)
contrast = np.clip(np.rint((x - 128) * 1.3 + 128), 0, 255).astype(np.uint8)
cinema4 = np.stack([ident, contrast, contrast, ident], axis=1).reshape(256, 1, 4)
sat = np.rint(x * 175 / 255).astype(np.uint8)
hls_table = np.stack([ident, ident, sat], axis=1).reshape(256, 1, 3)

def film():
    return cv2.LUT(img, table4)

def duotone():
    grey = cv2.cvtColor(img, cv2.COLOR_BGRA2GRAY)
    return cv2.LUT(grey, s)

def cinema():
    toned = cv2.LUT(img, cinema4)
    hls = cv2.cvtColor(toned, cv2.COLOR_BGR2HLS)
    return cv2.cvtColor(cv2.LUT(hls, hls_table), cv2.COLOR_HLS2BGR)

def median(fn):
    fn()
    times = []
    for _ in range(5):
        t = time.perf_counter()
        fn()
        times.append((time.perf_counter() - t) * 1000)
    return statistics.median(times)

print(median(film), median(duotone), median(cinema))
PY
)

echo "6000 x 4000, $threads threads"
"$py" - "$film" "$pfilm" "$duotone" "$pduotone" "$cinema" "$pcinema" "$click" "$image" $peaks <<'PY'
import sys
from benchrow import ratio_row, bound_row
a = list(map(float, sys.argv[1:]))
rows = [("Film, a curve", a[0], a[1], "cv2.LUT 4 channels"),
        ("Duotone", a[2], a[3], "grey, then cv2.LUT"),
        ("@Cinema", a[4], a[5], "cv2.LUT, HLS saturation LUT")]
for (name, o, p, peer) in rows:
    print(f"{name:14} {o:8.1f} ms   {peer:28} {p:8.1f} ms   ours / peer = {o / p:5.2f}")
    ratio_row(name, o, p, peer)
print(f"click on a curve to its preview shown (2560 x 1440) {a[6]:8.1f} ms   target 100 ms   ours / target = {a[6] / 100:5.2f}")
bound_row("click on a curve to its preview shown (2560 x 1440)", a[6], "ms", 100)
image = a[7]
for (name, peak) in zip(("Film", "Duotone", "@Cinema"), a[8:11]):
    print(f"{name:8} peak above the photo {peak:8.1f} MB   photo {image:8.1f} MB   peak / photo = {peak / image:5.2f} (target 2.00)")
    bound_row(f"peak memory of {name}", peak, "MB", 2 * image)
PY
