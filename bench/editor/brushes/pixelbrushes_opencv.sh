#!/usr/bin/env bash
# The pixel brushes against OpenCV on the generated 6000 x 4000 photo, on one thread
# count for both (LV_BENCH_THREADS, by default all cores; cv2.setNumThreads the
# same). Each side makes the brush's filtered picture and blends it over the photo
# through a full stroke mask: paint with a colour (a filled picture) and with
# multiply (cv2.multiply by the colour), colour brighten (cv2.LUT of the screen
# table), mosaic (INTER_AREA down to the cells, then INTER_NEAREST back up) and the
# eraser (zeros). Ratios are ours / peer: below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
py=/usr/bin/python3
[ -x "$build/bench/bench_pixelbrushes" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
peer_opencv_threads
peer_shm
read -r width height < <("$build/bench/bench_pixelbrushes" --dump "$shm/image.bgra")

ours_run bench_pixelbrushes
names=(BM_PaintColour BM_PaintMultiply BM_ColourBrighten BM_Mosaic BM_Eraser)
ours=()
for name in "${names[@]}"; do ours+=("$(ours_ms "$name")"); done

peer=$("$py" - "$shm/image.bgra" "$width" "$height" "$threads" "$(dirname "$0")/../kernels" <<'PY'
import sys
import cv2
import numpy as np
raw, width, height, threads = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
sys.path.insert(0, sys.argv[5])
from opencv_peer import median_ms
cv2.setNumThreads(threads)
photo = np.fromfile(raw, dtype=np.uint8).reshape(height, width, 4)
mask = np.full((height, width), 255, np.uint8)
weight = cv2.merge([mask] * 4)
inverse = cv2.bitwise_not(weight)
colour = np.array([30, 60, 200, 255], np.uint8)

def blend(flt):
    # The filtered picture over the photo through the stroke mask.
    return cv2.add(cv2.multiply(photo, inverse, scale=1 / 255), cv2.multiply(flt, weight, scale=1 / 255))

screen = np.array([255 - ((255 - v) * (255 - v) >> 8) for v in range(256)], np.uint8)
cell = ((min(width, height) + 25) // 50) * 4

def mosaic():
    small = cv2.resize(photo, (width // cell + 1, height // cell + 1), interpolation=cv2.INTER_AREA)
    return cv2.resize(small, (width, height), interpolation=cv2.INTER_NEAREST)

ops = [
    lambda: blend(np.full((height, width, 4), colour, np.uint8)),
    lambda: blend(cv2.multiply(photo, np.full((height, width, 4), colour, np.uint8), scale=1 / 255)),
    lambda: blend(cv2.merge([cv2.LUT(c, screen) for c in cv2.split(photo)[:3]] + [cv2.split(photo)[3]])),
    lambda: blend(mosaic()),
    lambda: blend(np.zeros((height, width, 4), np.uint8)),
]
print(' '.join(str(median_ms(op)) for op in ops))
PY
)
rm -f "$shm/image.bgra"

"$py" - "$threads" "$width" "$height" "${ours[*]}" "$peer" <<'PY'
import sys
threads, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
from benchrow import ratio_row
ours = [float(x) for x in sys.argv[4].split()]
peer = [float(x) for x in sys.argv[5].split()]
labels = [('paint, colour', 'filled picture + blend'), ('paint, multiply', 'multiply + blend'),
          ('colour, brighten', 'LUT + blend'), ('mosaic', 'area + nearest + blend'), ('eraser', 'zeros + blend')]
print(f"{width} x {height}, {threads} threads, full stroke mask")
for (name, what), o, p in zip(labels, ours, peer):
    print(f"{name:<20}{o:9.1f} ms   {what:<26}{p:9.1f} ms   ours / peer = {o / p:5.2f}")
    ratio_row(name, o, p, what)
PY
