#!/usr/bin/env bash
# The paint bucket against OpenCV and numpy on the generated 6000 x 4000 photo, on
# one thread count for both (LV_BENCH_THREADS, by default all cores;
# cv2.setNumThreads the same):
# - a contiguous fill at tolerance 50 from the centre: the first (with the L*a*b*
#   table) against cv2.cvtColor to float Lab plus cv2.floodFill (4-connectivity,
#   FLOODFILL_FIXED_RANGE, the same seed, a range of 0.33 x 50 on each channel),
#   the second (on the kept table) against cv2.floodFill alone;
# - the whole-image cut against cv2.cvtColor to Lab, the per-pixel distance to the
#   colour and cv2.threshold;
# - packing and unpacking the mask against numpy.packbits and unpackbits along rows;
# - rendering a colour fill at 60 % against cv2.addWeighted and cv2.copyTo through
#   the mask;
# and, as bounds of our own, a stroke step under 16 ms and the peak memory of a
# fill at most the source, 12 bytes of L*a*b*, a distance float, a stack int and a
# state byte per pixel, and two masks. Ratios are ours / peer: below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
py=/usr/bin/python3
[ -x "$build/bench/bench_paintbucket" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
peer_opencv_threads
peer_shm
read -r width height < <("$build/bench/bench_paintbucket" --dump "$shm/image.bgra")

ours_run bench_paintbucket
names=(BM_FloodFillFirst BM_FloodFillSecond BM_WholeImageCut BM_PackMask BM_UnpackMask BM_RenderColourFill BM_StrokeStep)
ours=()
for name in "${names[@]}"; do ours+=("$(ours_ms "$name")"); done
read -r peak image_mb < <(ours_peak BM_FloodFillFirst)

peer=$("$py" - "$shm/image.bgra" "$width" "$height" "$threads" "$(dirname "$0")/../kernels" <<'PY'
import sys
import cv2
import numpy as np
raw, width, height, threads = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
sys.path.insert(0, sys.argv[5])
from opencv_peer import median_ms
cv2.setNumThreads(threads)
photo = np.fromfile(raw, dtype=np.uint8).reshape(height, width, 4)
bgr = np.ascontiguousarray(photo[:, :, :3])
seed = (3000, 2000)
reach = 0.33 * 50
flags = 4 | cv2.FLOODFILL_FIXED_RANGE | cv2.FLOODFILL_MASK_ONLY | (255 << 8)

def lab_of():
    return cv2.cvtColor(bgr.astype(np.float32) * (1.0 / 255.0), cv2.COLOR_BGR2Lab)

lab = lab_of()

def flood(table):
    mask = np.zeros((height + 2, width + 2), np.uint8)
    cv2.floodFill(table, mask, seed, 0, (reach,) * 3, (reach,) * 3, flags)
    return mask

colour = lab[seed[1], seed[0]]

def cut():
    table = lab_of()
    diff = cv2.subtract(table, tuple(float(c) for c in colour) + (0.0,))
    distance = cv2.sqrt(cv2.transform(cv2.multiply(diff, diff), np.ones((1, 3), np.float32)))
    return cv2.threshold(distance, reach, 255, cv2.THRESH_BINARY)[1]

filled = flood(lab)[1:-1, 1:-1]
mask = np.where(filled != 0, 0, 255).astype(np.uint8)
packed = np.packbits(mask != 0, axis=1)
fill = np.full((height, width, 4), (30, 40, 220, 255), np.uint8)
inside = cv2.bitwise_not(mask)

def render():
    blended = cv2.addWeighted(photo, 0.4, fill, 0.6, 0)
    out = photo.copy()
    cv2.copyTo(blended, inside, out)
    return out

ops = [
    lambda: flood(lab_of()),
    lambda: flood(lab),
    cut,
    lambda: np.packbits(mask != 0, axis=1),
    lambda: np.unpackbits(packed, axis=1, count=width) * np.uint8(255),
    render,
]
print(' '.join(str(median_ms(op, runs=5)) for op in ops))
PY
)
rm -f "$shm/image.bgra"

"$py" - "$threads" "$width" "$height" "${ours[*]}" "$peer" "$peak" "$image_mb" <<'PY'
import sys
threads, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
from benchrow import bound_row, ratio_row
ours = [float(x) for x in sys.argv[4].split()]
peer = [float(x) for x in sys.argv[5].split()]
peak, image_mb = float(sys.argv[6]), float(sys.argv[7])
labels = [('contiguous fill, first', 'cvtColor Lab + floodFill'), ('contiguous fill, second', 'floodFill'),
          ('whole-image cut', 'cvtColor Lab + distance + threshold'), ('pack mask', 'numpy.packbits'),
          ('unpack mask', 'numpy.unpackbits'), ('render colour fill', 'addWeighted + copyTo')]
print(f"{width} x {height}, {threads} threads, tolerance 50")
for (name, what), o, p in zip(labels, ours, peer):
    print(f"{name:<26}{o:9.1f} ms   {what:<36}{p:9.1f} ms   ours / peer = {o / p:5.2f}")
    ratio_row(name, o, p, what)
stroke = ours[6]
print(f"{'stroke step':<26}{stroke:9.2f} ms   (at most 16 ms)")
bound_row('stroke step', stroke, 'ms', 16)
pixels = width * height
limit = image_mb + pixels * (12 + 4 + 4 + 1 + 2) / (1024.0 * 1024.0)
print(f"{'fill peak above source':<26}{peak:9.1f} MB   (at most {limit:.1f} MB)")
bound_row('fill peak memory', peak, 'MB', round(limit, 1))
PY
