#!/usr/bin/env bash
# One rendering of a filter object (bench_filterobject): a 1000 x 1000 object turned
# by 30 degrees over the generated 6000 x 4000 photo, blurred, made a mosaic or
# jittered at strength 50, against OpenCV doing the same on the same thread count:
# warpAffine of the region into the object's frame, then GaussianBlur of the same
# radius (80), an area resize down to cells of 160 and a nearest resize up, or a
# remap by random offsets within the jitter radius (66.7). Ratio ours / peer: at or
# below 1.0 we are as fast or faster; each rendering should stay under 100 ms. Then
# our peak memory above the photo per rendering against three 4 MB tiles.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
py=/usr/bin/python3
peer_require bench_filterobject "$py" python3
peer_opencv_threads

ours_run bench_filterobject
declare -A ours
for type in blur mosaic jitter; do
  ours[$type]=$(ours_ms "BM_FilterObject/$type" 2>/dev/null || python3 - "$work/ours.json" "$type" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))['benchmarks']
print([b['real_time'] for b in runs if b['name'].startswith('BM_FilterObject/' + sys.argv[2])
       and b['name'].endswith('_median')][0])
PY
)
done
peaks=$(python3 - "$work/ours.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))['benchmarks']
for t in ('blur', 'mosaic', 'jitter'):
    print(t, max(b['peak_mb_above_source'] for b in runs if b['name'].startswith('BM_FilterObjectPeak/' + t)
                 and b.get('run_type') == 'iteration'))
PY
)

peer=$("$py" - "$threads" <<'PY'
import math, statistics, sys, time
import cv2
import numpy as np

cv2.setNumThreads(int(sys.argv[1]))
h, w = 4000, 6000
y, x = np.mgrid[0:h, 0:w]
photo = np.dstack([(x // 24) % 256, (y // 16) % 256, ((x + y) // 40 + 32) % 256,
                   np.full((h, w), 255)]).astype(np.uint8)
side, angle = 1000, 30.0
centre = (3000.0, 2000.0)
# Tile pixel -> photo pixel: the object's frame turned by the angle about its centre.
t = math.radians(angle)
c, s = math.cos(t), math.sin(t)
m = np.array([[c, -s, centre[0] - c * side / 2 + s * side / 2],
              [s, c, centre[1] - s * side / 2 - c * side / 2]])
rng = np.random.default_rng(7)
gy, gx = np.mgrid[0:side, 0:side].astype(np.float32)

def cut():
    return cv2.warpAffine(photo, m, (side, side), flags=cv2.INTER_LINEAR | cv2.WARP_INVERSE_MAP,
                          borderMode=cv2.BORDER_CONSTANT)

def blur():
    return cv2.GaussianBlur(cut(), (161, 161), 80 / 3)

def mosaic():
    tile = cut()
    cells = math.ceil(side / 160)
    small = cv2.resize(tile, (cells, cells), interpolation=cv2.INTER_AREA)
    return cv2.resize(small, (side, side), interpolation=cv2.INTER_NEAREST)

def jitter():
    tile = cut()
    r = 4000 * 12 / 720
    mx = gx + rng.uniform(-r, r, gx.shape).astype(np.float32)
    my = gy + rng.uniform(-r, r, gy.shape).astype(np.float32)
    return cv2.remap(tile, mx, my, cv2.INTER_NEAREST, borderMode=cv2.BORDER_REPLICATE)

for name, run in (('blur', blur), ('mosaic', mosaic), ('jitter', jitter)):
    run()
    times = []
    for _ in range(7):
        start = time.perf_counter()
        run()
        times.append((time.perf_counter() - start) * 1000)
    print(name, '%.2f' % statistics.median(times))
PY
)

"$py" - "$threads" "${ours[blur]}" "${ours[mosaic]}" "${ours[jitter]}" <<PY
import sys
from benchrow import ratio_row, bound_row
threads = sys.argv[1]
ours = dict(zip(('blur', 'mosaic', 'jitter'), (float(v) for v in sys.argv[2:5])))
peer = dict((l.split()[0], float(l.split()[1])) for l in """$peer""".strip().splitlines())
peaks = dict((l.split()[0], float(l.split()[1])) for l in """$peaks""".strip().splitlines())
print(f"filter object 1000 x 1000 at 30 degrees on 6000 x 4000, {threads} threads")
for t in ('blur', 'mosaic', 'jitter'):
    budget = 'ok' if ours[t] < 100 else 'over 100 ms'
    print(f"  {t:7s} ours {ours[t]:8.2f} ms   OpenCV {peer[t]:8.2f} ms   ours / peer = {ours[t] / peer[t]:5.2f}   ({budget})")
    ratio_row(f"filter object, {t}", ours[t], peer[t], "OpenCV " + t)
    bound_row(f"filter object, {t}", ours[t], "ms", 100)
for t in ('blur', 'mosaic', 'jitter'):
    print(f"  {t:7s} peak above the photo {peaks[t]:6.1f} MB (three tiles: 11.4 MB)")
PY
