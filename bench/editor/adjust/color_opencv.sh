#!/usr/bin/env bash
# The colour worker against OpenCV on the generated 6000 x 4000 photo, at one
# thread count for both (LV_BENCH_THREADS, by default the controller's;
# cv2.setNumThreads the same): negative against cv2.LUT, grey against cv2.cvtColor
# plus cv2.LUT, auto level against three cv2.calcHist plus cv2.LUT, the "Color"
# route against cv2.transform with one 4 x 5 matrix, and the four-step colour chain
# baked into one table against the same steps one by one; table passes beside a
# single-thread memcpy of the photo; then the peak memory of the real-image pass
# with three cached stages. Ratios are ours / peer: below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
[ -x "$build/bench/bench_color" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
peer_opencv_threads
peer_shm
read -r width height < <("$build/bench/bench_color" --dump "$shm/image.bgra")

ours_run bench_color
declare -A ours
for name in Negative Gray AutoLevel ColorRoute ChainBaked ChainOneByOne Memcpy; do
  ours[$name]=$(ours_ms "BM_$name")
done
memory=$(ours_peak BM_PeakRealStages)

cv() { "$py" "$here/../kernels/opencv_peer.py" "$shm/image.bgra" "$width" "$height" "$threads" "$@"; }
cv_lut=$(cv lut)
cv_grey=$(cv grey)
cv_hist=$(cv hist)
cv_transform=$(cv transform)
rm -f "$shm/image.bgra"

"$py" - "$threads" "$width" "$height" "$memory" <<PY
import sys
from benchrow import ratio_row
threads, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
peak, image = (float(x) for x in sys.argv[4].split())
print(f"{width} x {height}, {threads} threads")
def row(name, ours, peer_name, peer):
    print(f"{name:<30}{ours:9.1f} ms   {peer_name:<36}{peer:9.1f} ms   ours / peer = {ours / peer:5.2f}")
    ratio_row(name, ours, peer, peer_name)
row("negative", ${ours[Negative]}, "cv2.LUT", $cv_lut)
row("grey", ${ours[Gray]}, "cv2.cvtColor + cv2.LUT", $cv_grey + $cv_lut)
row("auto level", ${ours[AutoLevel]}, "3 x cv2.calcHist + cv2.LUT", $cv_hist + $cv_lut)
row("colour route (4 matrix steps)", ${ours[ColorRoute]}, "cv2.transform", $cv_transform)
row("4-step chain, baked", ${ours[ChainBaked]}, "the same steps one by one (ours)", ${ours[ChainOneByOne]})
print(f"negative / memcpy (1 thread) = {${ours[Negative]} / ${ours[Memcpy]}:5.2f} (target 1.5)")
ratio_row("negative", ${ours[Negative]}, ${ours[Memcpy]}, "memcpy, one thread", target=1.5)
print(f"peak of the real-image pass with 3 cached stages: {peak:.0f} MB above the source ({peak / image:.1f} images of {image:.0f} MB)")
PY
