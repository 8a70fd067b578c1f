#!/usr/bin/env bash
# Our blur and colour-matrix kernels against OpenCV (and vips gaussblur) on one
# generated 24-megapixel image, at the same thread count (LV_BENCH_THREADS, by
# default the controller's). Ratios are ours / peer: below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
peer_require bench_blur vips libvips-tools
py=/usr/bin/python3
peer_opencv_threads
read -r width height < <("$build/bench/bench_blur" --dump "$work/image.bgra")
radius=10
sigma=$("$py" -c "print($radius / 3)")

# The kernels at the peers' radius (the benchmarks across radii are left out).
ours_run bench_blur --benchmark_filter='^BM_(GaussianBlur|Blur|BoxBlur|ColorMatrixGrey|ColorMatrixFull|Memcpy96MB|Dispatch256)/'
gauss=$(ours_ms BM_GaussianBlur)
tent=$(ours_ms BM_Blur)
box=$(ours_ms BM_BoxBlur)
grey=$(ours_ms BM_ColorMatrixGrey)
full=$(ours_ms BM_ColorMatrixFull)
copy=$(ours_ms BM_Memcpy96MB)
dispatch=$(ours_ms BM_Dispatch256)

peer() { "$py" "$here/opencv_peer.py" "$work/image.bgra" "$width" "$height" "$threads" "$@"; }
cv_gauss=$(peer gaussian "$sigma")
cv_box=$(peer box $((2 * radius + 1)))
cv_grey=$(peer grey4)
cv_full=$(peer transform)

# vips: one program run per call (process start, load of its own .v file and write included).
vips rawload "$work/image.bgra" "$work/image.v" "$width" "$height" 4
export VIPS_CONCURRENCY=$threads
vips gaussblur "$work/image.v" "$work/warm.v" "$sigma"
runs=5
start=$(date +%s%N)
for _ in $(seq "$runs"); do
  vips gaussblur "$work/image.v" "$work/out.v" "$sigma"
done
end=$(date +%s%N)
vips_gauss=$("$py" -c "print(($end - $start) / 1e6 / $runs)")

peak=$("$build/bench/bench_blur" --peak || true)

"$py" - "$threads" "$gauss" "$tent" "$box" "$grey" "$full" "$copy" "$dispatch" \
  "$cv_gauss" "$cv_box" "$cv_grey" "$cv_full" "$vips_gauss" <<'PY'
import sys
from benchrow import ratio_row
threads = sys.argv[1]
gauss, tent, box, grey, full, copy, dispatch, cv_gauss, cv_box, cv_grey, cv_full, vips_gauss = map(float, sys.argv[2:])
print(f"24 MP, {threads} threads, radius 10 (sigma 3.33, box 21)")
def row(name, ours, peer_name, peer, target=""):
    print(f"{name:<28}{ours:9.1f} ms   {peer_name:<26}{peer:9.1f} ms   ours / peer = {ours / peer:5.2f}{target}")
    ratio_row(name, ours, peer, peer_name, target=1.5 if target else 1.0)
row("GaussianBlur", gauss, "cv2.GaussianBlur", cv_gauss)
row("GaussianBlur", gauss, "vips gaussblur (program)", vips_gauss)
row("Blur (tent)", tent, "cv2.GaussianBlur", cv_gauss)
row("Blur (tent)", tent, "vips gaussblur (program)", vips_gauss)
row("BoxBlur", box, "cv2.blur", cv_box)
row("ColorMatrix grey", grey, "cvtColor GRAY, back to BGRA", cv_grey)
row("ColorMatrix full", full, "cv2.transform", cv_full)
row("ColorMatrix grey", grey, "memcpy 96 MB, one thread", copy, "   (target 1.5)")
row("ColorMatrix full", full, "memcpy 96 MB, one thread", copy, "   (target 1.5)")
print(f"{'dispatch, 256 x 256':<28}{dispatch:9.1f} us")
PY
echo "$peak"
