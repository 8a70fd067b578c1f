#!/usr/bin/env bash
# Our dilation, erosion, Sobel edge and lens blur kernels against OpenCV on one
# generated 24-megapixel image, at the same thread count (LV_BENCH_THREADS, by
# default the controller's); the smart blur, surface blur and crystallize kernels
# (no peer) in ms per megapixel. Ratios are ours / peer: below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
peer_require bench_morphology "$py" python3
peer_opencv_threads
read -r width height < <("$build/bench/bench_morphology" --dump "$work/image.bgra")

ours_run bench_morphology
names=(Dilate5 Dilate11 Erode5 Erode11 DilateFloat4 SobelEdge LensBlur10 SmartBlur9 SurfaceBlur5 Crystallize20)
ours=()
for name in "${names[@]}"; do
  ours+=("$(ours_ms "BM_$name")")
done

peer() { "$py" "$here/opencv_peer.py" "$work/image.bgra" "$width" "$height" "$threads" "$@"; }
peers=("$(peer dilate 5)" "$(peer dilate 11)" "$(peer erode 5)" "$(peer erode 11)" "$(peer dilatef)" \
  "$(peer sobel)" "$(peer disk 10)")

"$py" - "$threads" "${ours[@]}" "${peers[@]}" <<'PY'
import sys
threads = sys.argv[1]
v = list(map(float, sys.argv[2:]))
ours, peers = v[:10], v[10:]
from benchrow import ratio_row
print(f"24 MP, {threads} threads")
rows = [("Dilate 5", "cv2.dilate 5x5"), ("Dilate 11", "cv2.dilate 11x11"), ("Erode 5", "cv2.erode 5x5"),
        ("Erode 11", "cv2.erode 11x11"), ("DilateFloat 4.0", "dilate 3x3, 5x5, addWeighted"),
        ("SobelEdge", "Sobel x, y, magnitude, bytes"), ("LensBlur 10", "filter2D, normalised disk")]
for (name, peer_name), o, p in zip(rows, ours, peers):
    print(f"{name:<18}{o:9.1f} ms   {peer_name:<30}{p:9.1f} ms   ours / peer = {o / p:5.2f}")
    ratio_row(name, o, p, peer_name)
print("3 MP, no peer:")
for name, o in zip(["SmartBlur 9", "SurfaceBlur 5", "Crystallize 20"], ours[7:]):
    print(f"{name:<18}{o:9.1f} ms   {o / 3.0:7.1f} ms per megapixel")
PY
