#!/usr/bin/env bash
# The selective colour, colour fill and black-and-white workers against OpenCV on
# the generated 6000 x 4000 photo, at one thread count for both (LV_BENCH_THREADS,
# by default all cores; cv2.setNumThreads the same): selective colour (reds and
# blues, relative) against cv2.cvtColor to HSV with cv2.inRange class masks and a
# cv2.addWeighted per class; the fill (overlay of an opaque colour at 50 %) against
# cv2.multiply with a constant image and cv2.addWeighted; black and white (the
# "default" weights with a tint) against cv2.transform with a 1 x 3 weight row and
# cv2.cvtColor to HSV. Then each run's peak memory above the source, against the
# result. Ratios are ours / peer: below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
[ -x "$build/bench/bench_colortools" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
peer_opencv_threads
peer_shm
read -r width height < <("$build/bench/bench_colortools" --dump "$shm/image.bgra")

ours_run bench_colortools
names=(SelectiveColor BlendColor BWAdjust)
declare -A ours peak peer label
for name in "${names[@]}"; do
  ours[$name]=$(ours_ms "BM_$name")
  peak[$name]=$(ours_peak "BM_Peak$name")
done
mine() { "$py" "$here/colortools_peer.py" "$shm/image.bgra" "$width" "$height" "$threads" "$@"; }
peer[SelectiveColor]=$(mine selective); label[SelectiveColor]="HSV, inRange masks, addWeighted"
peer[BlendColor]=$(mine fill);          label[BlendColor]="multiply constant, addWeighted"
peer[BWAdjust]=$(mine bw);              label[BWAdjust]="transform 1 x 3, HSV"
rm -f "$shm/image.bgra"

echo "$width x $height, $threads threads"
for name in "${names[@]}"; do
  "$py" -c "import sys; n, o, p, q = sys.argv[1:]; print(f'{n:<15}{float(o):9.1f} ms   {p:<34}{float(q):9.1f} ms   ours / peer = {float(o) / float(q):5.2f}')" \
    "$name" "${ours[$name]}" "${label[$name]}" "${peer[$name]}"
  bench_ratio "$name" "${ours[$name]}" "${peer[$name]}" "cv2 ${label[$name]}"
done
for name in "${names[@]}"; do
  read -r above image <<<"${peak[$name]}"
  echo "$name: peak of one run $above MB above the source (the result is $image MB)"
done
