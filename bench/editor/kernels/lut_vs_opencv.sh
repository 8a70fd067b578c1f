#!/usr/bin/env bash
# Our lookup-table and histogram kernels against OpenCV on one generated
# 24-megapixel image, at the same thread count (LV_BENCH_THREADS, by default the
# controller's). Ratios are ours / peer: below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
peer_require bench_lut "$py" python3
peer_opencv_threads
read -r width height < <("$build/bench/bench_lut" --dump "$work/image.bgra")

ours_run bench_lut
lut=$(ours_ms BM_LutRgb)
luty=$(ours_ms BM_LutY)
vibrance=$(ours_ms BM_Vibrance)
hist=$(ours_ms BM_Histogram)
copy=$(ours_ms BM_Memcpy96MB)

peer() { "$py" "$here/opencv_peer.py" "$work/image.bgra" "$width" "$height" "$threads" "$@"; }
cv_lut=$(peer lut)
cv_hist=$(peer hist)
cv_luty=$(peer luty)

"$py" - "$threads" "$width" "$height" "$lut" "$luty" "$vibrance" "$hist" "$copy" "$cv_lut" "$cv_hist" "$cv_luty" <<'PY'
import sys
from benchrow import ratio_row
threads, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
lut, luty, vibrance, hist, copy, cv_lut, cv_hist, cv_luty = map(float, sys.argv[4:])
print(f"24 MP, {threads} threads")
def row(name, ours, peer_name, peer):
    print(f"{name:<22}{ours:9.1f} ms   {peer_name:<34}{peer:9.1f} ms   ours / peer = {ours / peer:5.2f}")
    ratio_row(name, ours, peer, peer_name)
row("Lut (RGB table)", lut, "cv2.LUT (alpha identity)", cv_lut)
row("Lut (RGB table)", lut, "memcpy 96 MB, one thread", copy)
row("Histogram", hist, "cv2.calcHist, three channels", cv_hist)
row("LutY", luty, "cv2.cvtColor YUV, LUT on Y, back", cv_luty)
print(f"{'Vibrance':<22}{vibrance:9.1f} ms   {vibrance / (width * height / 1e6):.2f} ms per megapixel")
PY
