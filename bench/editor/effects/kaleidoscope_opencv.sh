#!/usr/bin/env bash
# The kaleidoscope panel's run (amount 50, angle 30, centred) on the generated
# 6000 x 4000 photo against cv2.remap (bilinear, reflected borders) by the map of
# the same three wedge folds, and the fisheye preview (amount 50, centred) on a
# 2560 x 1440 copy against cv2.remap (bicubic, transparent outside) by the same
# radial map, at one thread count for both (LV_BENCH_THREADS, by default all
# cores; cv2.setNumThreads the same). The maps are made before the timing, which
# leaves the peer only the sampling: ours also computes every position. Then the
# fisheye preview against its 50 ms target and each run's peak memory above its
# source against one result. Ratios are ours / peer: below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
[ -x "$build/bench/bench_kaleidoscope" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
peer_opencv_threads
peer_shm
read -r width height < <("$build/bench/bench_kaleidoscope" --dump "$shm/image.bgra")

ours_run bench_kaleidoscope
kaleidoscope=$(ours_ms BM_Kaleidoscope)
fisheye=$(ours_ms BM_FisheyePreview)
read -r kaleidoscope_peak kaleidoscope_mb < <(ours_peak BM_PeakKaleidoscope)
read -r fisheye_peak fisheye_mb < <(ours_peak BM_PeakFisheyePreview)

read -r kaleidoscope_peer fisheye_peer < <("$py" - "$shm/image.bgra" "$width" "$height" "$threads" "$here/../kernels" <<'PY'
import sys
import cv2
import numpy as np
raw, width, height, threads = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
sys.path.insert(0, sys.argv[5])
from opencv_peer import fold, median_ms
cv2.setNumThreads(threads)
image = np.fromfile(raw, dtype=np.uint8).reshape(height, width, 4)

# Our kaleidoscope: three folds turned by the angle plus a hundredth of a degree,
# zoomed by 1 + amount / 100, the centre leading by a quarter of the width.
rho = (30 + 0.01) * np.pi / 180
k = 50 / 100.0 + 1
ys, xs = np.mgrid[0:height, 0:width]
mx, my = width * 0.5, height * 0.5
vx, vy = fold(xs - mx, ys - my, rho)
vx, vy = fold(vx * k - mx, vy * k - my, rho)
vx, vy = fold(vx * k - mx, vy * k - my, rho)
q = width // 4
mapx = (vx + int(0.5 * width - q)).astype(np.float32)
mapy = (vy + int(0.5 * height - q)).astype(np.float32)
out = np.empty_like(image)
kaleidoscope = median_ms(lambda: cv2.remap(image, mapx, mapy, cv2.INTER_LINEAR, dst=out,
                                           borderMode=cv2.BORDER_REFLECT_101))
del mapx, mapy, vx, vy, xs, ys, out

# Our fisheye at amount 50: inside the circle through the corners a pixel at
# distance r samples along its ray at (r + r^2 / R) / 2.
pw, ph = 2560, 1440
preview = cv2.resize(image, (pw, ph), interpolation=cv2.INTER_AREA)
ys, xs = np.mgrid[0:ph, 0:pw]
cx, cy = pw // 2, ph // 2
R = np.hypot(max(pw - cx, cx), max(ph - cy, cy))
dx, dy = cx - xs.astype(np.float64), cy - ys.astype(np.float64)
r = np.hypot(dx, dy)
r2 = (r + (r * r / R - r) * 0.5)
scale = np.where(r > 0, r2 / np.where(r > 0, r, 1), 0)
inside = r < R
mapx = np.where(inside, cx - dx * scale, xs).astype(np.float32)
mapy = np.where(inside, cy - dy * scale, ys).astype(np.float32)
out = np.empty_like(preview)
fisheye = median_ms(lambda: cv2.remap(preview, mapx, mapy, cv2.INTER_CUBIC, dst=out,
                                      borderMode=cv2.BORDER_CONSTANT, borderValue=0))
print("%.3f %.3f" % (kaleidoscope, fisheye))
PY
)
rm -f "$shm/image.bgra"

"$py" - "$threads" "$width" "$height" "$kaleidoscope" "$kaleidoscope_peer" "$fisheye" "$fisheye_peer" \
  "$kaleidoscope_peak" "$kaleidoscope_mb" "$fisheye_peak" "$fisheye_mb" <<'PY'
import sys
threads, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
kal, kal_peer, fish, fish_peer, kal_peak, kal_mb, fish_peak, fish_mb = map(float, sys.argv[4:])
from benchrow import ratio_row, bound_row
print(f"{threads} threads")
print(f"kaleidoscope 50 / 30 on {width} x {height}{kal:9.1f} ms   remap bilinear, map ready{kal_peer:9.1f} ms"
      f"   ours / peer = {kal / kal_peer:5.2f}")
print(f"fisheye 50 on 2560 x 1440       {fish:9.1f} ms   remap bicubic, map ready {fish_peer:9.1f} ms"
      f"   ours / peer = {fish / fish_peer:5.2f}")
print(f"fisheye preview on 2560 x 1440: {fish:.1f} ms, target 50 ms: " + ("met" if fish <= 50 else "MISSED"))
for name, peak, mb in (("kaleidoscope", kal_peak, kal_mb), ("fisheye", fish_peak, fish_mb)):
    print(f"peak {name:<13}{peak:7.0f} MB above the source, limit one result {mb:.0f} MB"
          + ("" if peak <= mb * 1.02 else "  OVER"))
    bound_row(f"peak memory of {name}", peak, "MB", mb * 1.02)
ratio_row(f"kaleidoscope 50 / 30 on {width} x {height}", kal, kal_peer, "cv2.remap bilinear, map ready")
ratio_row("fisheye 50 on 2560 x 1440", fish, fish_peer, "cv2.remap bicubic, map ready")
bound_row("fisheye preview on 2560 x 1440", fish, "ms", 50)
PY
