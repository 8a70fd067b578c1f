#!/usr/bin/env bash
# How well and how fast the healing brush mends blemishes, against OpenCV, at one
# thread count for both (LV_BENCH_THREADS, by default all cores; cv2.setNumThreads
# the same). The photos are the realistic 640 x 480 scenes of healing_cases.py
# (grass, bricks, sky, skin, a horizon, wood grain, gravel, a post, cloth), each
# with a dark blemish or one of its surroundings' colour painted under a stroke of
# 30 x 30 to 120 x 80. Each is healed by the brush's request (fast patch match, 3
# iterations, antialiased, through the inpaint worker) and by cv2.inpaint(photo,
# mask, 5, INPAINT_TELEA) and INPAINT_NS; the PSNR inside the stroke against the
# scene before the blemish is ours against TELEA's, with the target at least
# TELEA's in each case and 2 dB above it on average. Then the time of a dab of the
# brush's default size (radius 30 at 100 %: a round 60 x 60 stroke) on the
# generated 24 MP photo, release to healed photo, held to 300 ms, beside both
# peers on the same work area and mask.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
py=/usr/bin/python3
here=$(cd "$(dirname "$0")" && pwd)
[ -x "$build/bench/bench_healing" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
peer_opencv_threads
peer_shm
runs=${LV_BENCH_RUNS:-5}

# The scenes, their blemished photos and masks.
"$py" - "$shm" "$here" <<'PY'
import sys
import numpy as np
import cv2
sys.path.insert(0, sys.argv[2])
import healing_cases
folder = sys.argv[1]
with open(f"{folder}/cases.txt", "w") as listing:
    for i, (name, truth, photo, mask, (x, y, w, h)) in enumerate(healing_cases.cases()):
        cv2.cvtColor(photo, cv2.COLOR_BGR2BGRA).tofile(f"{folder}/case{i}.bgra")
        mask.tofile(f"{folder}/case{i}.mask")
        listing.write(f"case{i} {photo.shape[1]} {photo.shape[0]} {x} {y} {w} {h}\n")
PY
"$build/bench/bench_healing" --cases "$shm" "$runs" >"$work/cases.txt"

read -r w60 h60 < <("$build/bench/bench_healing" --dump "$shm/crop60.bgra" 60)
"$build/bench/bench_healing" --mask "$shm/mask60.raw" 60 >/dev/null
ours_run bench_healing --benchmark_filter='^BM_HealingStroke60/'
dab=$(ours_ms BM_HealingStroke60)

"$py" - "$shm" "$here" "$threads" "$work/cases.txt" "$runs" "$dab" "$w60" "$h60" "$(dirname "$0")/../kernels" <<'PY'
import sys
import numpy as np
import cv2
folder, here, threads, ours_file, runs, dab = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], \
    int(sys.argv[5]), float(sys.argv[6])
w60, h60 = int(sys.argv[7]), int(sys.argv[8])
sys.path.insert(0, here)
sys.path.insert(0, sys.argv[9])
import healing_cases
from opencv_peer import median_ms
from benchrow import ratio_row, bound_row
cv2.setNumThreads(threads)

ours_ms = dict(line.split() for line in open(ours_file))
rows = []
for i, (name, truth, photo, mask, rect) in enumerate(healing_cases.cases()):
    h, w = mask.shape
    healed = np.fromfile(f"{folder}/case{i}.out.bgra", dtype=np.uint8).reshape(h, w, 4)[:, :, :3]
    telea = cv2.inpaint(photo, mask, 5, cv2.INPAINT_TELEA)
    ns = cv2.inpaint(photo, mask, 5, cv2.INPAINT_NS)
    rows.append((name, healing_cases.psnr(truth, healed, mask), healing_cases.psnr(truth, telea, mask),
                 healing_cases.psnr(truth, ns, mask), float(ours_ms[f"case{i}"]),
                 median_ms(lambda: cv2.inpaint(photo, mask, 5, cv2.INPAINT_TELEA), runs),
                 median_ms(lambda: cv2.inpaint(photo, mask, 5, cv2.INPAINT_NS), runs)))

bgra = np.fromfile(f"{folder}/crop60.bgra", dtype=np.uint8).reshape(h60, w60, 4)
crop = np.ascontiguousarray(bgra[:, :, :3])
mask60 = np.fromfile(f"{folder}/mask60.raw", dtype=np.uint8).reshape(h60, w60)
dab_telea = median_ms(lambda: cv2.inpaint(crop, mask60, 5, cv2.INPAINT_TELEA), runs)
dab_ns = median_ms(lambda: cv2.inpaint(crop, mask60, 5, cv2.INPAINT_NS), runs)

print(f"PSNR inside the stroke (dB) and time (ms) of a 640 x 480 photo, {threads} threads")
print(f"{'case':26s} {'ours':>7s} {'TELEA':>7s} {'NS':>7s} {'ours-TELEA':>10s}   {'ours':>7s} {'TELEA':>7s} {'NS':>7s}")
for name, p, t, n, ms, tms, nms in rows:
    print(f"{name:26s} {p:7.2f} {t:7.2f} {n:7.2f} {p - t:+10.2f}   {ms:7.1f} {tms:7.1f} {nms:7.1f}")
gain = sum(p - t for _, p, t, *_ in rows) / len(rows)
mean = [sum(r[k] for r in rows) / len(rows) for k in (1, 2, 3)]
print(f"{'mean':26s} {mean[0]:7.2f} {mean[1]:7.2f} {mean[2]:7.2f} {gain:+10.2f}")
print(f"dab of the default brush (60 x 60 round) on 6000 x 4000, release to healed photo {dab:7.1f} ms "
      f"(work area {w60} x {h60}: cv2.inpaint TELEA {dab_telea:.1f} ms, NS {dab_ns:.1f} ms)")
for name, p, t, *_ in rows:
    ratio_row(f"PSNR, {name}", p, t, "cv2.inpaint(5, TELEA)", unit="dB", target=1.0, at_least=True)
bound_row("mean PSNR gain over cv2.inpaint(5, TELEA)", gain, "dB", 2.0, at_least=True)
bound_row("default brush dab on 24 MP, release to result", dab, "ms", 300)
PY
