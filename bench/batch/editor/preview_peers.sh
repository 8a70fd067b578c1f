#!/usr/bin/env bash
# The batch editor's preview of a generated 24 MP JPEG (bench_batchpreview: decoded,
# cropped by 300 pixels a side, the longer side resized to 1600 px with the area
# resampling, until the tab shows it) beside python3-opencv doing the same on the
# same file and thread count: cv2.imread, a slice, cv2.resize INTER_AREA. Also the
# preview after a change of the size rule (no decoding), and the peak memory growth
# of one preview beside its bound (the source, two stage images, one scratch
# image). Targets: ours / opencv at most 1.0; a rule change under 150 ms.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_batchpreview python3 python3
py=/usr/bin/python3
peer_opencv_threads

export LV_BENCH_DIR=$build/bench-data/batchpreview
mkdir -p "$LV_BENCH_DIR"
ours_run bench_batchpreview
photo=$LV_BENCH_DIR/preview24mp.jpg
ours=$(ours_ms BM_PreviewDecodeCropResize)
change=$(ours_ms BM_PreviewSizeRuleChange)

opencv=$("$py" - "$photo" "$threads" <<'PY'
import statistics, sys, time
import cv2
path, threads = sys.argv[1], int(sys.argv[2])
cv2.setNumThreads(threads)
def once():
    image = cv2.imread(path, cv2.IMREAD_UNCHANGED)
    h, w = image.shape[:2]
    part = image[300:h - 300, 300:w - 300]
    ph, pw = part.shape[:2]
    size = (1600, ph * 1600 // pw) if pw >= ph else (pw * 1600 // ph, 1600)
    return cv2.resize(part, size, interpolation=cv2.INTER_AREA)
once()
times = []
for _ in range(5):
    start = time.perf_counter()
    once()
    times.append((time.perf_counter() - start) * 1000)
print('%.1f' % statistics.median(times))
PY
)

python3 - "$work/ours.json" "$threads" "$ours" "$opencv" "$change" <<'PY'
import json, sys
from benchrow import ratio_row, bound_row
runs = json.load(open(sys.argv[1]))['benchmarks']
threads = sys.argv[2]
ours, opencv, change = (float(v) for v in sys.argv[3:6])
peak = max((b['peak_mb_above_source'] for b in runs if 'peak_mb_above_source' in b), default=0)
bound = max((b['boundMB'] for b in runs if 'boundMB' in b), default=0)
print(f"24 MP JPEG cropped by 300 px a side, longer side to 1600 px, {threads} threads, ms (medians)")
print(f"  decode, crop and resize until shown   ours {ours:8.1f}   opencv {opencv:8.1f}   ours/peer {ours / opencv:5.2f}  target <= 1.0")
print(f"  size rule changed (no decoding)       ours {change:8.1f}   target < 150")
print(f"  peak memory growth {peak:.0f} MB, bound {bound:.0f} MB")
ratio_row("decode, crop and resize until shown", ours, opencv, "cv2.imread, crop, resize INTER_AREA")
bound_row("size rule changed (no decoding)", change, "ms", 150)
bound_row("peak memory growth of a preview", peak, "MB", bound)
PY
