#!/usr/bin/env bash
# The brush engine against OpenCV on the generated 6000 x 4000 photo, on one thread
# count for both (LV_BENCH_THREADS, by default all cores; cv2.setNumThreads the
# same): one 4000-pixel stroke of radius 60 and hardness 0 against cv2.polylines
# of the same line (width 60, anti-aliased), a blur of its area by the radius and a
# blend of the inverted photo through it; an undo replaying 30 strokes against the
# same done 30 times; then one mouse move to its repaint (our figure alone, to be
# under 16 ms) and the peak memory of a stroke against three ARGB and four Alpha8
# images of the photo. Ratios are ours / peer: below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
py=/usr/bin/python3
[ -x "$build/bench/bench_brushengine" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
peer_opencv_threads
peer_shm
read -r width height < <("$build/bench/bench_brushengine" --dump "$shm/image.bgra")

# One repetition: making the 31 strokes that the undo replays, untimed, is most of
# the script's time.
ours_repetitions=1
ours_run bench_brushengine
stroke=$(ours_ms BM_Stroke)
undo=$(ours_ms BM_UndoReplay30)
move=$(ours_ms BM_MoveToRepaint)
memory=$(ours_peak BM_PeakStroke)

peer=$("$py" - "$shm/image.bgra" "$width" "$height" "$threads" "$(dirname "$0")/../kernels" <<'PY'
import sys
import cv2
import numpy as np
raw, width, height, threads = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
sys.path.insert(0, sys.argv[5])
from opencv_peer import median_ms
cv2.setNumThreads(threads)
photo = np.fromfile(raw, dtype=np.uint8).reshape(height, width, 4)
radius = 60

def stroke(y):
    # The same line, its area softened by the radius and the inverted photo blended through it.
    mask = np.zeros((height, width), np.uint8)
    cv2.polylines(mask, [np.array([[1000, y], [5000, y]], np.int32)], False, 255, radius, cv2.LINE_AA)
    grow = 2 * radius + radius // 2
    x0, x1, y0, y1 = max(0, 1000 - grow), min(width, 5000 + grow), max(0, y - grow), min(height, y + grow)
    area = mask[y0:y1, x0:x1]
    k = 2 * radius + 1
    soft = cv2.blur(cv2.blur(area, (k, k)), (k, k))
    src = photo[y0:y1, x0:x1]
    flt = cv2.bitwise_not(src)
    w = cv2.merge([soft] * 4)
    out = cv2.add(cv2.multiply(src, cv2.bitwise_not(w), scale=1 / 255), cv2.multiply(flt, w, scale=1 / 255))
    return out

one = median_ms(lambda: stroke(2000))
thirty = median_ms(lambda: [stroke(300 + i * 110) for i in range(30)], runs=3)
print(one, thirty)
PY
)
read -r peer_stroke peer_undo <<<"$peer"
rm -f "$shm/image.bgra"

"$py" - "$threads" "$width" "$height" "$stroke" "$peer_stroke" "$undo" "$peer_undo" "$move" "$memory" <<'PY'
import sys
from benchrow import ratio_row, bound_row
threads, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
stroke, peer_stroke, undo, peer_undo, move = (float(x) for x in sys.argv[4:9])
peak, image = (float(x) for x in sys.argv[9].split())
print(f"{width} x {height}, {threads} threads")
print(f"{'one stroke':<28}{stroke:9.1f} ms   {'polylines + blur + blend':<30}{peer_stroke:9.1f} ms   ours / peer = {stroke / peer_stroke:5.2f}")
print(f"{'undo, 30 strokes replayed':<28}{undo:9.1f} ms   {'30 x the same':<30}{peer_undo:9.1f} ms   ours / peer = {undo / peer_undo:5.2f}")
print(f"{'mouse move to repaint':<28}{move:9.1f} ms   (budget 16 ms)")
budget = image * (3 + 4 / 4)
print(f"peak of a stroke: {peak:.0f} MB above the source; budget {budget:.0f} MB (3 ARGB + 4 Alpha8 images of {image:.0f} MB)")
ratio_row("one stroke", stroke, peer_stroke, "polylines + blur + blend")
ratio_row("undo, 30 strokes replayed", undo, peer_undo, "30 x polylines + blur + blend")
bound_row("mouse move to repaint", move, "ms", 16)
bound_row("peak memory of a stroke", peak, "MB", budget)
PY
