#!/usr/bin/env bash
# Our "Transform" kernel with a perspective engine against cv2.warpPerspective
# (bilinear, transparent outside) on one generated 24-megapixel image, at the same
# thread count (LV_BENCH_THREADS, by default the controller's); the circle fisheye
# against cv2.remap (bicubic) by the same map, made beforehand; the chroma key by
# each Lab distance and the hue replacement (no peer) in ms per megapixel. Ratios are ours / peer: below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
peer_require bench_geometry "$py" python3
peer_opencv_threads
read -r width height < <("$build/bench/bench_geometry" --dump "$work/image.bgra")

ours_run bench_geometry
names=(BM_TransformPerspective BM_CircleFisheye "BM_ChromakeyDistance<1>" "BM_ChromakeyDistance<2>"
  "BM_ChromakeyDistance<3>" "BM_ChromakeyDistance<4>" BM_HueReplacement)
ours=()
for name in "${names[@]}"; do
  ours+=("$(ours_ms "$name")")
done
warp=$("$py" "$here/opencv_peer.py" "$work/image.bgra" "$width" "$height" "$threads" perspective 0.1)
fisheye=$("$py" "$here/opencv_peer.py" "$work/image.bgra" "$width" "$height" "$threads" fisheye)

"$py" - "$threads" "$width" "$height" "$warp" "$fisheye" "${ours[@]}" <<'PY'
import sys
threads, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
warp, fisheye = float(sys.argv[4]), float(sys.argv[5])
ours = list(map(float, sys.argv[6:]))
mp = width * height / 1e6
print(f"24 MP, {threads} threads")
print(f"{'Transform, perspective':<26}{ours[0]:9.1f} ms   {'cv2.warpPerspective, linear':<30}{warp:9.1f} ms   "
      f"ours / peer = {ours[0] / warp:5.2f}")
print(f"{'Circle fisheye 50':<26}{ours[1]:9.1f} ms   {'cv2.remap, cubic, same map':<30}{fisheye:9.1f} ms   "
      f"ours / peer = {ours[1] / fisheye:5.2f}")
from benchrow import ratio_row
ratio_row("Transform, perspective", ours[0], warp, "cv2.warpPerspective, linear")
ratio_row("Circle fisheye 50", ours[1], fisheye, "cv2.remap, cubic, same map")
print("no peer:")
for name, o in zip(["ChromakeyDistance CIE76", "ChromakeyDistance CIE94",
                    "ChromakeyDistance CIEDE2000", "ChromakeyDistance CMC", "HueReplacement"], ours[2:]):
    print(f"{name:<28}{o:9.1f} ms   {o / mp:7.2f} ms per megapixel")
PY
