#!/usr/bin/env bash
# The liquify render against OpenCV on the generated 6000 x 4000 photo: our
# bilinear render of a 2000 x 2000 dirty rectangle through a field of move strokes
# (bench_deform's BM_LiquifyRender, row bands over the cores) against cv2.remap
# with INTER_LINEAR on the same field, handed to it as two float maps of absolute
# source positions (bench_deform --dump-maps), on one thread count for both
# (LV_BENCH_THREADS, by default all cores; cv2.setNumThreads the same). The ratio is
# ours / peer: below 1.0 we are faster. Then the bounds of the entries without a
# peer: a move step at step radius 200 and a 100-pixel mixer move (8 ms each), the
# undo that replays 19 strokes (1 s) and the field's 8 bytes per photo pixel.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
py=/usr/bin/python3
[ -x "$build/bench/bench_deform" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
peer_opencv_threads
peer_shm
read -r width height < <("$build/bench/bench_deform" --dump "$shm/image.bgra")
read -r rx ry rw rh < <("$build/bench/bench_deform" --dump-maps "$shm/maps.f32")

ours_run bench_deform
render=$(ours_ms BM_LiquifyRender)
step=$(ours_ms BM_LiquifyMoveStep)
mixer=$(ours_ms BM_MixerMove)
undo=$(ours_ms BM_LiquifyUndoOf20)
field=$(python3 - "$work/ours.json" <<'PY'
import json, sys
runs = [b for b in json.load(open(sys.argv[1]))['benchmarks'] if b['name'].startswith('BM_LiquifyFieldMemory')]
# To two places: the resident set grows by whole pages, a few bytes in a million.
print('%.2f' % max(b['field_bytes_per_pixel'] for b in runs))
PY
)

peer=$("$py" - "$shm/image.bgra" "$width" "$height" "$shm/maps.f32" "$rw" "$rh" "$threads" \
  "$(dirname "$0")/../kernels" <<'PY'
import sys
import cv2
import numpy as np
raw, width, height, maps, rw, rh, threads = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], \
    int(sys.argv[5]), int(sys.argv[6]), int(sys.argv[7])
sys.path.insert(0, sys.argv[8])
from opencv_peer import median_ms
cv2.setNumThreads(threads)
photo = np.fromfile(raw, dtype=np.uint8).reshape(height, width, 4)
both = np.fromfile(maps, dtype=np.float32).reshape(2, rh, rw)
map_x, map_y = np.ascontiguousarray(both[0]), np.ascontiguousarray(both[1])
print(median_ms(lambda: cv2.remap(photo, map_x, map_y, cv2.INTER_LINEAR, borderMode=cv2.BORDER_CONSTANT), runs=9))
PY
)
rm -f "$shm/image.bgra" "$shm/maps.f32"

echo "$width x $height, $threads threads, dirty rectangle $rw x $rh at ($rx, $ry)"
printf 'render %-28s%9.2f ms   cv2.remap INTER_LINEAR %9.2f ms   ours / peer = %5.2f\n' "" "$render" "$peer" \
  "$(python3 -c "print($render / $peer)")"
printf 'move step, radius 200 %9.3f ms\nmixer move 100 px, r 100 %9.3f ms\nundo of 20 (replay 19) %9.1f ms\nfield %.2f bytes per pixel\n' \
  "$step" "$mixer" "$undo" "$field"
bench_ratio "liquify render 2000 x 2000" "$render" "$peer" "cv2.remap INTER_LINEAR"
bench_bound "liquify move step r 200" "$step" ms 8
bench_bound "mixer move 100 px r 100" "$mixer" ms 8
bench_bound "liquify undo of 20 strokes" "$undo" ms 1000
bench_bound "liquify field memory" "$field" "bytes/pixel" 8
