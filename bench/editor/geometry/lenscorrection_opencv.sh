#!/usr/bin/env bash
# The perspective and chromatic-aberration workers against OpenCV on the generated
# 6000 x 4000 photo, at the same thread count (LV_BENCH_THREADS, by default all
# cores): a horizontal tilt of -50 against cv2.warpPerspective onto the same four
# corners and output size (bilinear, transparent border), and a blue-yellow fringe
# correction of 40 against cv2.remap of the two channels it moves (green and blue,
# bilinear; ours samples bicubically) by the maps of the same radial profile, made
# beforehand; beside it, for like for like, the same remap with cubic sampling of
# the two channels and of all four. Target: ours / peer at or below 1.0. Then,
# without a peer, on a 2560 x 1440 preview: the lens-correction chain (target under
# 100 ms), a change of its background alone (under 30 ms), the tiny planet (under
# 100 ms) and the peak memory of the lens model at a horizontal tilt of 100 (at
# most the source and two results).
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
py=/usr/bin/python3
peer_require bench_lenscorrection "$py" python3
peer_opencv_threads
read -r width height < <("$build/bench/bench_lenscorrection" --dump "$work/image.bgra")

ours_run bench_lenscorrection
tilt=$(ours_ms BM_Perspective24)
fringe=$(ours_ms BM_BlueYellow24)
chain=$(ours_ms BM_LensChain1440)
fill=$(ours_ms BM_LensBackground1440)
planet=$(ours_ms BM_TinyPlanet1440)
read -r peak copy < <(ours_peak BM_PeakLensTilt1440)
outmb=$(python3 - "$work/ours.json" <<'PY'
import json, sys
for b in json.load(open(sys.argv[1]))['benchmarks']:
    if b['name'].startswith('BM_PeakLensTilt1440') and b.get('aggregate_name') == 'median':
        print('%.1f' % b['out_mb'])
        break
PY
)

read -r peer_tilt peer_fringe peer_cubic2 peer_cubic4 < <("$py" - "$work/image.bgra" "$width" "$height" "$threads" <<'PY'
import math, statistics, sys, time
import cv2
import numpy as np

raw, width, height, threads = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
cv2.setNumThreads(threads)
image = np.fromfile(raw, dtype=np.uint8).reshape(height, width, 4)


def median_ms(call, runs=7):
    call()
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        call()
        times.append((time.perf_counter() - start) * 1000.0)
    return statistics.median(times)


# The tilt: the left edge shortened by h at each end, the width times k.
k = math.cos(math.pi / 4)
h = (1 - k) * height * 0.5
w = width * k
source = np.float32([[0, 0], [width, 0], [width, height], [0, height]])
target = np.float32([[0, h], [w, 0], [w, height], [0, height - h]])
matrix = cv2.getPerspectiveTransform(source, target)
size = (int(w), height)
tilted = np.empty((size[1], size[0], 4), dtype=np.uint8)
tilt = median_ms(lambda: cv2.warpPerspective(image, matrix, size, dst=tilted, flags=cv2.INTER_LINEAR,
                                             borderMode=cv2.BORDER_CONSTANT, borderValue=(0, 0, 0, 0)))

# The fringe: green and blue sampled at the radially scaled position
# (pincushion profile atan(f) / f with f = (1 - rn) k / 2 + 1, k = 40 / 400).
ys, xs = np.mgrid[0:height, 0:width].astype(np.float32)
cx, cy = width // 2, height // 2
dx, dy = xs - cx, ys - cy
radius = math.hypot(cx, cy)
rn = np.sqrt(dx * dx + dy * dy) / radius
f = (1 - rn) * 0.1 * 0.5 + 1
a = np.arctan(f) / f
a /= a.max()
map_x = (cx + dx * a).astype(np.float32)
map_y = (cy + dy * a).astype(np.float32)
moved = np.ascontiguousarray(image[:, :, 0:2])
out = np.empty_like(moved)
fringe = median_ms(lambda: cv2.remap(moved, map_x, map_y, cv2.INTER_LINEAR, dst=out,
                                     borderMode=cv2.BORDER_CONSTANT, borderValue=(0, 0)))
# Ours samples bicubically: the same remap with cubic sampling, of the two moved
# channels and of all four.
cubic2 = median_ms(lambda: cv2.remap(moved, map_x, map_y, cv2.INTER_CUBIC, dst=out,
                                     borderMode=cv2.BORDER_CONSTANT, borderValue=(0, 0)))
out4 = np.empty_like(image)
cubic4 = median_ms(lambda: cv2.remap(image, map_x, map_y, cv2.INTER_CUBIC, dst=out4,
                                     borderMode=cv2.BORDER_CONSTANT, borderValue=(0, 0, 0, 0)))
print(f"{tilt:.2f} {fringe:.2f} {cubic2:.2f} {cubic4:.2f}")
PY
)

"$py" - "$threads" "$width" "$height" "$tilt" "$peer_tilt" "$fringe" "$peer_fringe" "$chain" "$fill" "$planet" \
  "$peak" "$copy" "$outmb" "$peer_cubic2" "$peer_cubic4" <<'PY'
import sys
from benchrow import ratio_row, bound_row
threads, width, height = sys.argv[1:4]
tilt, peer_tilt, fringe, peer_fringe, chain, fill, planet, peak, copy, outmb, cubic2, cubic4 = \
    map(float, sys.argv[4:16])
print(f"{width} x {height}, {threads} threads")
print(f"{'perspective -50':<34}{tilt:9.1f} ms   {'cv2.warpPerspective, linear':<30}{peer_tilt:9.1f} ms"
      f"   ours / peer = {tilt / peer_tilt:5.2f}   (target <= 1.0)")
print(f"{'blue-yellow fringe 40':<34}{fringe:9.1f} ms   {'cv2.remap of 2 channels':<30}{peer_fringe:9.1f} ms"
      f"   ours / peer = {fringe / peer_fringe:5.2f}   (target <= 1.0)")
print(f"{'  fringe beside cubic, moved ones':<34}{fringe:9.1f} ms   {'cv2.remap of 2 channels, cubic':<30}{cubic2:9.1f} ms"
      f"   ours / peer = {fringe / cubic2:5.2f}")
print(f"{'  fringe beside cubic, all four':<34}{fringe:9.1f} ms   {'cv2.remap of 4 channels, cubic':<30}{cubic4:9.1f} ms"
      f"   ours / peer = {fringe / cubic4:5.2f}")
print(f"{'lens chain, 2560 x 1440':<34}{chain:9.1f} ms   (target < 100 ms)")
print(f"{'background change, 2560 x 1440':<34}{fill:9.1f} ms   (target < 30 ms)")
print(f"{'tiny planet, 2560 x 1440':<34}{planet:9.1f} ms   (target < 100 ms)")
# The run's memory counted with its source (the peak above the source plus the
# source) against the bound of the source and two results.
print(f"{'peak of the lens tilt 100':<34}the {copy:.1f} MB source and its {outmb:.1f} MB result:"
      f" {copy + peak:.1f} MB   (target <= {copy + 2 * outmb:.1f} MB, the source and two results)")
ratio_row("perspective -50", tilt, peer_tilt, "cv2.warpPerspective, linear")
ratio_row("blue-yellow fringe 40", fringe, peer_fringe, "cv2.remap of 2 channels")
ratio_row("blue-yellow fringe 40", fringe, cubic2, "cv2.remap of 2 channels, cubic")
ratio_row("blue-yellow fringe 40", fringe, cubic4, "cv2.remap of 4 channels, cubic")
bound_row("lens chain, 2560 x 1440", chain, "ms", 100)
bound_row("background change, 2560 x 1440", fill, "ms", 30)
bound_row("tiny planet, 2560 x 1440", planet, "ms", 100)
bound_row("peak memory of the lens tilt 100, with its source", copy + peak, "MB", copy + 2 * outmb)
PY
