#!/usr/bin/env bash
# Colorize and highlights and shadows against OpenCV on the generated 6000 x 4000
# photo, at one thread count for both (LV_BENCH_THREADS, by default all cores;
# cv2.setNumThreads the same): colorize against an HLS round trip that sets hue and
# saturation and mixes with addWeighted; the first highlights and shadows run
# against the grey conversion, a GaussianBlur of our mask radius and an HLS round
# trip with the lightness through a table; the run on a kept mask against that
# round trip alone. Our workers hand back a new image each run, whose fresh pages
# the system clears on first touch, where the peer writes into arrays made before
# its timing; the colorize kernel and the lightness step alone, into a kept result,
# are shown beside them. Then the peak memory of a first run. Ratios are ours /
# peer: below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
[ -x "$build/bench/bench_highlightshadow" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
peer_opencv_threads
peer_shm
read -r width height < <("$build/bench/bench_highlightshadow" --dump "$shm/image.bgra")
# The mask radius at blur amount 50: min(W, H) / 720 x 5, truncated.
radius=$(( (width < height ? width : height) * 5 / 720 ))

ours_run bench_highlightshadow
colorize=$(ours_ms BM_Colorize)
colorize_kernel=$(ours_ms BM_ColorizeKernel)
lightness_kernel=$(ours_ms BM_HighlightShadowKernel)
first=$(ours_ms BM_HighlightShadowFirst)
cached=$(ours_ms BM_HighlightShadowCached)
memory=$(ours_peak BM_Peak)
peer_colorize=$("$py" "$here/../kernels/opencv_peer.py" "$shm/image.bgra" "$width" "$height" "$threads" colorize)
peer_first=$("$py" "$here/../kernels/opencv_peer.py" "$shm/image.bgra" "$width" "$height" "$threads" highshadow "$radius")
peer_cached=$("$py" "$here/../kernels/opencv_peer.py" "$shm/image.bgra" "$width" "$height" "$threads" hlslut)
rm -f "$shm/image.bgra"

"$py" - "$threads" "$width" "$height" "$radius" "$memory" <<PY
import sys
from benchrow import ratio_row
threads, width, height, radius = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
peak, image = (float(x) for x in sys.argv[5].split())
print(f"{width} x {height}, {threads} threads, mask radius {radius}")
print(f"colorize hue 200, saturation 40, amount 70   {$colorize:9.1f} ms   cv2 HLS + addWeighted {$peer_colorize:9.1f} ms   ours / peer = {$colorize / $peer_colorize:5.2f}")
print(f"highlights/shadows, first run              {$first:9.1f} ms   cv2 grey, blur, HLS LUT {$peer_first:9.1f} ms   ours / peer = {$first / $peer_first:5.2f}")
print(f"highlights/shadows, mask kept              {$cached:9.1f} ms   cv2 HLS LUT alone      {$peer_cached:9.1f} ms   ours / peer = {$cached / $peer_cached:5.2f}")
print(f"colorize kernel, kept result             {$colorize_kernel:9.1f} ms   cv2 HLS + addWeighted {$peer_colorize:9.1f} ms   ours / peer = {$colorize_kernel / $peer_colorize:5.2f}")
print(f"lightness step alone, kept result          {$lightness_kernel:9.1f} ms   cv2 HLS LUT alone      {$peer_cached:9.1f} ms   ours / peer = {$lightness_kernel / $peer_cached:5.2f}")
print(f"kept mask / first run = {$cached / $first:5.2f}")
ratio_row("colorize hue 200, saturation 40, amount 70", $colorize, $peer_colorize, "cv2 HLS + addWeighted")
ratio_row("highlights/shadows, first run", $first, $peer_first, "cv2 grey, blur, HLS LUT")
ratio_row("highlights/shadows, mask kept", $cached, $peer_cached, "cv2 HLS LUT alone")
ratio_row("colorize kernel, kept result", $colorize_kernel, $peer_colorize, "cv2 HLS + addWeighted")
ratio_row("lightness step alone, kept result", $lightness_kernel, $peer_cached, "cv2 HLS LUT alone")
print(f"peak of a first run: {peak:.0f} MB above the source (one image is {image:.0f} MB; result and two masks are {3 * image:.0f} MB)")
PY
