#!/usr/bin/env bash
# The magic eraser of the Cutout tab (bench_cutout: a click on the background
# until the preview is shown, on all cores) beside python3-opencv on the same
# generated photos (an orange disc over a noisy blue gradient, 6000 x 4000 and
# 2000 x 1500, written by bench_cutout with their true masks): cv2.floodFill from
# the same seed with FLOODFILL_FIXED_RANGE and loDiff = upDiff = 30 per channel,
# which takes the same background. Also the IoU of the kept area against the true
# mask beside cv2.grabCut (5 iterations, the rectangle initialised to the disc's
# box) on the 2000 x 1500 photo, and our peak memory growth beside photo + L*a*b*
# copy + three masks. Targets: ours / floodFill at most 1.0 on the second click
# (again where a cancelled one was: the L*a*b* conversion and that click's result
# kept; the first click and a click elsewhere, which fills again, are reported);
# IoU at least 0.98 and at least grabCut's.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_cutout python3 python3
py=/usr/bin/python3
peer_opencv_threads

export LV_BENCH_DIR=$build/bench-data/cutout
mkdir -p "$LV_BENCH_DIR"
ours_run bench_cutout

opencv=$("$py" - "$LV_BENCH_DIR" "$threads" <<'PY'
import statistics, sys, time
import cv2
import numpy as np
folder, threads = sys.argv[1], int(sys.argv[2])
cv2.setNumThreads(threads)
def flood_ms(name):
    image = cv2.imread(f"{folder}/{name}.png", cv2.IMREAD_COLOR)
    h, w = image.shape[:2]
    def once():
        mask = np.zeros((h + 2, w + 2), np.uint8)
        cv2.floodFill(image, mask, (2, 2), 0, (30, 30, 30), (30, 30, 30),
                      4 | cv2.FLOODFILL_FIXED_RANGE | cv2.FLOODFILL_MASK_ONLY | (255 << 8))
        return mask
    once()
    times = []
    for _ in range(5):
        start = time.perf_counter()
        once()
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)
def grabcut_iou(name):
    image = cv2.imread(f"{folder}/{name}.png", cv2.IMREAD_COLOR)
    truth = cv2.imread(f"{folder}/{name}_mask.png", cv2.IMREAD_GRAYSCALE) >= 128
    ys, xs = np.nonzero(truth)
    rect = (int(xs.min()), int(ys.min()), int(xs.max() - xs.min() + 1), int(ys.max() - ys.min() + 1))
    mask = np.zeros(truth.shape, np.uint8)
    bgd = np.zeros((1, 65), np.float64)
    fgd = np.zeros((1, 65), np.float64)
    cv2.grabCut(image, mask, rect, bgd, fgd, 5, cv2.GC_INIT_WITH_RECT)
    kept = (mask == cv2.GC_FGD) | (mask == cv2.GC_PR_FGD)
    return float((kept & truth).sum()) / float((kept | truth).sum())
print('%.2f %.2f %.4f' % (flood_ms('cutout_6000x4000'), flood_ms('cutout_2000x1500'), grabcut_iou('cutout_2000x1500')))
PY
)

python3 - "$work/ours.json" "$threads" $opencv <<'PY'
import json, sys
from benchrow import ratio_row, bound_row
runs = json.load(open(sys.argv[1]))['benchmarks']
threads = sys.argv[2]
flood_big, flood_small, grabcut = (float(v) for v in sys.argv[3:6])
def ms(name):
    mine = [b for b in runs if b['name'].startswith(name + '/')]
    medians = [b['real_time'] for b in mine if b['name'].endswith('_median')]
    return (medians or [b['real_time'] for b in mine if b.get('run_type', 'iteration') == 'iteration'])[0]
first_big, second_big = ms('BM_CutoutFirstClick/6000/4000'), ms('BM_CutoutSecondClick/6000/4000')
first_small, second_small = ms('BM_CutoutFirstClick/2000/1500'), ms('BM_CutoutSecondClick/2000/1500')
else_big, else_small = ms('BM_CutoutClickElsewhere/6000/4000'), ms('BM_CutoutClickElsewhere/2000/1500')
def figure(name, key):
    return max((b[key] for b in runs if b['name'].startswith(name) and key in b), default=0)
iou = figure('BM_CutoutSecondClick/2000/1500', 'iou')
print(f"Magic eraser click to preview beside cv2.floodFill (fixed range 30), {threads} threads, ms (medians)")
print(f"  6000 x 4000, first click   ours {first_big:8.1f}   floodFill {flood_big:8.1f}   ours/peer {first_big / flood_big:5.2f}")
print(f"  6000 x 4000, second click  ours {second_big:8.1f}   floodFill {flood_big:8.1f}   ours/peer {second_big / flood_big:5.2f}  target <= 1.0")
print(f"  6000 x 4000, elsewhere     ours {else_big:8.1f}   floodFill {flood_big:8.1f}   ours/peer {else_big / flood_big:5.2f}")
print(f"  2000 x 1500, first click   ours {first_small:8.1f}   floodFill {flood_small:8.1f}   ours/peer {first_small / flood_small:5.2f}")
print(f"  2000 x 1500, second click  ours {second_small:8.1f}   floodFill {flood_small:8.1f}   ours/peer {second_small / flood_small:5.2f}  target <= 1.0")
print(f"  2000 x 1500, elsewhere     ours {else_small:8.1f}   floodFill {flood_small:8.1f}   ours/peer {else_small / flood_small:5.2f}")
print(f"  IoU of the kept area, 2000 x 1500: ours {iou:.4f}, grabCut {grabcut:.4f}")
print(f"  peak memory growth, 6000 x 4000: ours {figure('BM_CutoutFirstClick/6000/4000', 'peakMB'):.0f} MB (bound {figure('BM_CutoutFirstClick/6000/4000', 'boundMB'):.0f} MB)")
ratio_row("6000 x 4000, second click to preview", second_big, flood_big, "cv2.floodFill")
ratio_row("2000 x 1500, second click to preview", second_small, flood_small, "cv2.floodFill")
bound_row("IoU of the kept area, 2000 x 1500", iou, "IoU", 0.98, at_least=True)
ratio_row("IoU of the kept area beside grabCut, 2000 x 1500", iou, grabcut, "cv2.grabCut 5 iterations", unit="", at_least=True)
bound_row("peak memory growth of a first click, 6000 x 4000", figure('BM_CutoutFirstClick/6000/4000', 'peakMB'), "MB", figure('BM_CutoutFirstClick/6000/4000', 'boundMB'))
PY
