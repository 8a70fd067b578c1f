#!/usr/bin/env bash
# Our gradient fill (bench_gradient: a 6000 x 4000 image through one colour and one
# opacity renderer, rows over LV_BENCH_THREADS threads, by default all cores, at
# most 16) against ImageMagick drawing the same size of gradient at the same thread
# count (linear at 30 degrees and radial, into null:), and, for the angle style,
# numpy doing the per-pixel work of one (arctan2, then np.interp per channel for
# five colour stops and three opacity stops). Ratios are ours / peer: at or below
# 1.0 we are as fast or faster. Then the peak memory of one fill beside the output,
# and the gradient editor's two latencies against their targets.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
magick=/usr/bin/convert
py=/usr/bin/python3
[ -x "$build/bench/bench_gradient" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
[ -x "$magick" ] || { echo "$(basename "$0"): ImageMagick missing (package imagemagick)"; exit 1; }
peer_opencv_threads

ours_run bench_gradient
linear=$(ours_ms BM_Linear)
radial=$(ours_ms BM_Radial)
angle=$(ours_ms BM_Angle)
memory=$(ours_peak BM_PeakLinear)
presets=$(ours_ms BM_PresetsFirstPaint)
drag=$(ours_ms BM_ColorStopDragStep)
popup=$(ours_ms BM_ButtonOpensPopup)
buttondrag=$(ours_ms BM_ButtonDragStep)

export MAGICK_THREAD_LIMIT=$threads
im_linear=$(peer_median_ms "$magick" -size 6000x4000 -define gradient:angle=30 gradient:navy-orange null:)
im_radial=$(peer_median_ms "$magick" -size 6000x4000 radial-gradient:navy-orange null:)

np_angle=$("$py" - <<'PY'
import statistics, time
import numpy as np

w, h = 6000, 4000
colour_at = [0, 0.25, 0.5, 0.75, 1]
colours = np.array([[20, 30, 120], [40, 170, 200], [250, 240, 210], [230, 120, 40], [90, 10, 30]], dtype=np.float64)
alpha_at, alphas = [0, 0.6, 1], [255, 90, 220]

def angle_fill():
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    t = np.arctan2(x - (w - 1) / 2, (h - 1) / 2 - y)
    t = np.where(t < 0, t + 2 * np.pi, t) / (2 * np.pi)
    out = np.empty((h, w, 4), dtype=np.uint8)
    for c in range(3):
        out[:, :, c] = np.interp(t, colour_at, colours[:, c])
    out[:, :, 3] = np.interp(t, alpha_at, alphas)
    return out

angle_fill()
times = []
for _ in range(5):
    start = time.perf_counter()
    angle_fill()
    times.append((time.perf_counter() - start) * 1000)
print('%.2f' % statistics.median(times))
PY
)

"$py" - "$threads" "$memory" <<PY
import sys
from benchrow import ratio_row, bound_row
threads = sys.argv[1]
peak, image = (float(x) for x in sys.argv[2].split())
print(f"6000 x 4000, {threads} threads")
def row(name, ours, peer_name, peer):
    print(f"{name:<22}{ours:9.1f} ms   {peer_name:<34}{peer:9.1f} ms   ours / peer = {ours / peer:5.2f}")
    ratio_row(name, ours, peer, peer_name)
row("linear, 30 degrees", $linear, "convert gradient: (angle 30)", $im_linear)
row("radial", $radial, "convert radial-gradient:", $im_radial)
row("angle", $angle, "numpy arctan2 + np.interp", $np_angle)
print(f"peak of one fill: {peak:.1f} MB above the process before it; the output image is {image:.1f} MB"
      f" (target: at most {image + 1:.1f} MB)")
print(f"gradient editor (no peer): presets read and first painted {$presets:.1f} ms (target under 50),"
      f" colour stop drag step to repainted preview {$drag:.2f} ms (target under 8)")
print(f"gradient button (no peer): click to painted popup {$popup:.1f} ms (target under 100),"
      f" stop drag step to repainted button with tracking {$buttondrag:.2f} ms (target under 16)")
bound_row("peak memory of one fill", peak, "MB", image + 1)
bound_row("gradient editor, presets read and first painted", $presets, "ms", 50)
bound_row("gradient editor, colour stop drag step to repainted preview", $drag, "ms", 8)
bound_row("gradient button, click to painted popup", $popup, "ms", 100)
bound_row("gradient button, stop drag step to repainted button", $buttondrag, "ms", 16)
PY
