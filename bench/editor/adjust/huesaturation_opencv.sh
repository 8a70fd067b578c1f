#!/usr/bin/env bash
# The hue and saturation worker against OpenCV on the generated 6000 x 4000 photo,
# at one thread count for both (LV_BENCH_THREADS, by default all cores;
# cv2.setNumThreads the same): master hue 30, saturation 20 and reds lightness -20
# against cv2.cvtColor to HSV_FULL, the same three changes as channel arithmetic
# (the value lowered where the hue is red) and cv2.cvtColor back; then the run on
# a screen-sized working copy (a slider change of the panel) and the peak memory
# of one run. Ratios are ours / peer: below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
[ -x "$build/bench/bench_huesaturation" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
peer_opencv_threads
peer_shm
read -r width height < <("$build/bench/bench_huesaturation" --dump "$shm/image.bgra")

ours_run bench_huesaturation
full=$(ours_ms BM_HueSaturation)
screen=$(ours_ms BM_HueSaturationScreen)
memory=$(ours_peak BM_Peak)
peer=$("$py" "$here/../kernels/opencv_peer.py" "$shm/image.bgra" "$width" "$height" "$threads" huesat)
rm -f "$shm/image.bgra"

"$py" - "$threads" "$width" "$height" "$memory" <<PY
import sys
threads, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
peak, image = (float(x) for x in sys.argv[4].split())
print(f"{width} x {height}, {threads} threads")
print(f"hue 30, saturation 20, reds lightness -20   {$full:9.1f} ms   cv2 HSV_FULL round trip {$peer:9.1f} ms   ours / peer = {$full / $peer:5.2f}")
print(f"the same on a 1920 x 1280 working copy      {$screen:9.1f} ms")
from benchrow import ratio_row
ratio_row("hue 30, saturation 20, reds lightness -20", $full, $peer, "cv2 HSV_FULL round trip")
print(f"peak of one run: {peak:.0f} MB above the source (the result is {image:.0f} MB)")
PY
