#!/usr/bin/env bash
# The healing brush's request against OpenCV on the generated 6000 x 4000 photo, at
# one thread count for both (LV_BENCH_THREADS, by default all cores;
# cv2.setNumThreads the same): a round 100 x 100 and a round 300 x 300 stroke healed
# by fast patch match (the whole request: the work area cut out, filled, feathered
# and painted back into a copy of the photo), each against cv2.inpaint(crop, mask,
# 5, INPAINT_TELEA) on the same work area and mask, with the target 1.0; the
# 100 x 100 stroke is also held to 400 ms, the time a user waits on it. Then the
# freckle removal of a 300 x 200 rectangle (reported), and the peak memory of the
# 300 x 300 request above the photo, held to a copy of the photo plus 40 bytes a
# work-area pixel. Ratios are ours / peer: below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
py=/usr/bin/python3
[ -x "$build/bench/bench_healing" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
peer_opencv_threads
peer_shm
read -r w100 h100 < <("$build/bench/bench_healing" --dump "$shm/crop100.bgra" 100)
"$build/bench/bench_healing" --mask "$shm/mask100.raw" 100 >/dev/null
read -r w300 h300 < <("$build/bench/bench_healing" --dump "$shm/crop300.bgra" 300)
"$build/bench/bench_healing" --mask "$shm/mask300.raw" 300 >/dev/null

ours_run bench_healing
s100=$(ours_ms BM_HealingStroke100)
s300=$(ours_ms BM_HealingStroke300)
freckles=$(ours_ms BM_FreckleRemoval300x200)
memory=$(ours_peak BM_HealingPeak300)

read -r t100 t300 < <("$py" - "$shm" "$w100" "$h100" "$w300" "$h300" "$threads" "$(dirname "$0")/../kernels" <<'PY'
import sys
import cv2
import numpy as np

shm, threads = sys.argv[1], int(sys.argv[6])
sys.path.insert(0, sys.argv[7])
from opencv_peer import median_ms
cv2.setNumThreads(threads)
out = []
for n, w, h in ((100, int(sys.argv[2]), int(sys.argv[3])), (300, int(sys.argv[4]), int(sys.argv[5]))):
    bgra = np.fromfile(f"{shm}/crop{n}.bgra", dtype=np.uint8).reshape(h, w, 4)
    crop = np.ascontiguousarray(bgra[:, :, :3])
    mask = np.fromfile(f"{shm}/mask{n}.raw", dtype=np.uint8).reshape(h, w)
    out.append(median_ms(lambda: cv2.inpaint(crop, mask, 5, cv2.INPAINT_TELEA), 5))
print(*out)
PY
)
rm -f "$shm"/crop*.bgra "$shm"/mask*.raw

"$py" - "$threads" "$memory" "$w300" "$h300" <<PY
import sys
threads = sys.argv[1]
peak, image = (float(x) for x in sys.argv[2].split())
area = int(sys.argv[3]) * int(sys.argv[4])
limit = image + area * 40 / (1024 * 1024)
print(f"6000 x 4000, {threads} threads")
print(f"healing, 100 x 100 stroke (work area $w100 x $h100) {$s100:8.1f} ms   cv2.inpaint(5, TELEA) {$t100:8.1f} ms   ours / peer = {$s100 / $t100:6.2f}")
print(f"healing, 300 x 300 stroke (work area $w300 x $h300) {$s300:8.1f} ms   cv2.inpaint(5, TELEA) {$t300:8.1f} ms   ours / peer = {$s300 / $t300:6.2f}")
print(f"freckle removal, 300 x 200 rectangle {$freckles:8.1f} ms")
print(f"peak of a 300 x 300 request: {peak:.0f} MB above the photo, target at most {limit:.0f} MB (a copy of the photo and 40 bytes a work-area pixel)")
from benchrow import ratio_row, bound_row
ratio_row("healing, 100 x 100 stroke", $s100, $t100, "cv2.inpaint(5, TELEA)")
ratio_row("healing, 300 x 300 stroke", $s300, $t300, "cv2.inpaint(5, TELEA)")
bound_row("healing, 100 x 100 stroke", $s100, "ms", 400)
bound_row("peak of a 300 x 300 request", peak, "MB", limit)
PY
