#!/usr/bin/env bash
# The batch editor's generated filters on a generated 24 MP JPEG (bench_batchfilters:
# "Color" with saturation 30 and contrast 20, "Sharpen" and "Vignette" at their second
# levels, from the decoded photo until the tab shows the result) beside python3-opencv
# doing the like on the same file and thread count: saturation through HSV, contrast
# through addWeighted around the mean grey, an unsharp mask with GaussianBlur and a
# radial darkening mask. Also a vignette change, run again from the stored input,
# beside the vignette step alone, and the peak memory growth of one recipe run beside
# its bound (four stage images and one scratch image). Targets: ours / opencv at most
# 1.0; the change at most 1.1 times the step alone.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_batchfilters python3 python3
py=/usr/bin/python3
peer_opencv_threads

export LV_BENCH_DIR=$build/bench-data/batchfilters
mkdir -p "$LV_BENCH_DIR"
ours_run bench_batchfilters
photo=$LV_BENCH_DIR/filters24mp.jpg
ours=$(ours_ms BM_RecipeFilters)
change=$(ours_ms BM_VignetteChange)
alone=$(ours_ms BM_VignetteStepAlone)

opencv=$("$py" - "$photo" "$threads" <<'PY'
import statistics, sys, time
import cv2
import numpy as np
path, threads = sys.argv[1], int(sys.argv[2])
cv2.setNumThreads(threads)
image = cv2.imread(path, cv2.IMREAD_COLOR)
h, w = image.shape[:2]
yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
def once():
    hsv = cv2.cvtColor(image, cv2.COLOR_BGR2HSV)
    hsv[..., 1] = cv2.convertScaleAbs(hsv[..., 1], alpha=1.3)
    color = cv2.cvtColor(hsv, cv2.COLOR_HSV2BGR)
    grey = float(color.mean())
    color = cv2.addWeighted(color, 1.2, color, 0.0, -0.2 * grey)
    blur = cv2.GaussianBlur(color, (0, 0), 3.0)
    sharp = cv2.addWeighted(color, 1.8, blur, -0.8, 0)
    d = cv2.magnitude(xx - w / 2.0, yy - h / 2.0) / (0.5 * (w * w + h * h) ** 0.5)
    mask = cv2.merge([1.0 - 0.5 * d * d] * 3)
    return cv2.multiply(sharp, mask, dtype=cv2.CV_8U)
once()
times = []
for _ in range(5):
    start = time.perf_counter()
    once()
    times.append((time.perf_counter() - start) * 1000)
print('%.1f' % statistics.median(times))
PY
)

python3 - "$work/ours.json" "$threads" "$ours" "$opencv" "$change" "$alone" <<'PY'
import json, sys
from benchrow import ratio_row, bound_row
runs = json.load(open(sys.argv[1]))['benchmarks']
threads = sys.argv[2]
ours, opencv, change, alone = (float(v) for v in sys.argv[3:7])
peak = max((b['peak_mb_above_source'] for b in runs if 'peak_mb_above_source' in b), default=0)
bound = max((b['boundMB'] for b in runs if 'boundMB' in b), default=0)
print(f"24 MP JPEG, colour (saturation 30, contrast 20), sharpen and vignette at level 2, {threads} threads, ms (medians)")
print(f"  recipe until shown                 ours {ours:8.1f}   opencv {opencv:8.1f}   ours/peer {ours / opencv:5.2f}  target <= 1.0")
print(f"  vignette change from stored input  ours {change:8.1f}   step alone {alone:8.1f}   ratio {change / alone:5.2f}  target <= 1.1")
print(f"  peak memory growth {peak:.0f} MB, bound {bound:.0f} MB")
ratio_row("recipe until shown", ours, opencv, "opencv colour, sharpen, vignette")
ratio_row("vignette change from stored input", change, alone, "the vignette step alone", target=1.1)
bound_row("peak memory growth of a recipe run", peak, "MB", bound)
PY
