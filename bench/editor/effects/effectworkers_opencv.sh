#!/usr/bin/env bash
# The effect workers against OpenCV on the generated 6000 x 4000 photo, at one
# thread count for both (LV_BENCH_THREADS, by default all cores; cv2.setNumThreads
# the same): the Canny edge map (amount 50) against cvtColor + GaussianBlur (the
# deviation of our radius-3 tent) + cv2.Canny, the colour Sobel edges against
# cv2.Sobel in x and y on the three colour channels with their magnitude, the
# colour and watercolour pencils against cv2.pencilSketch. Crystallize (cells of
# 42) and newsprint (cells of 28) have no peer and are held to 250 ms. Ends with
# each worker's peak memory of one run above the source, against the result and
# one intermediate (Canny: one image more). Ratios are ours / peer:
# below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
[ -x "$build/bench/bench_effectworkers" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
peer_opencv_threads
peer_shm
read -r width height < <("$build/bench/bench_effectworkers" --dump "$shm/image.bgra")

ours_run bench_effectworkers
declare -A ours peak
for name in Canny SobelEdge ColorPencil WatercolorPencil Crystallize Newsprint; do
  ours[$name]=$(ours_ms "BM_$name")
  peak[$name]=$(ours_peak "BM_Peak$name")
done

peer() { "$py" "$here/../kernels/opencv_peer.py" "$shm/image.bgra" "$width" "$height" "$threads" "$@"; }
cv_canny=$(peer canny 3)
cv_sobel=$(peer sobelbgr)
cv_pencil=$(peer pencil)
rm -f "$shm/image.bgra"

echo "$width x $height, $threads threads"
row() {
  "$py" -c "import sys; n, o, p, q = sys.argv[1:]; print(f'{n:<17}{float(o):9.1f} ms   {p:<44}{float(q):9.1f} ms   ours / peer = {float(o) / float(q):5.2f}')" "$@"
  bench_ratio "$1" "$2" "$4" "$3"
}
row Canny "${ours[Canny]}" "cvtColor + GaussianBlur + Canny" "$cv_canny"
row SobelEdge "${ours[SobelEdge]}" "Sobel x, y on BGR + magnitude" "$cv_sobel"
row ColorPencil "${ours[ColorPencil]}" "cv2.pencilSketch" "$cv_pencil"
row WatercolorPencil "${ours[WatercolorPencil]}" "cv2.pencilSketch" "$cv_pencil"
for name in Crystallize Newsprint; do
  "$py" -c "import sys; n, o = sys.argv[1:]; print(f'{n:<17}{float(o):9.1f} ms   no peer; target 250 ms: ' + ('met' if float(o) <= 250 else 'MISSED'))" "$name" "${ours[$name]}"
  bench_bound "$name" "${ours[$name]}" ms 250
done
for name in Canny SobelEdge ColorPencil WatercolorPencil Crystallize Newsprint; do
  extra=1
  [ "$name" = Canny ] && extra=2
  "$py" -c "import sys; n, p, i, e = sys.argv[1], *map(float, sys.argv[2].split()), int(sys.argv[3]); limit = (1 + e) * i; print(f'peak {n:<17}{p:7.0f} MB above the source, limit {limit:.0f} MB' + ('' if p <= limit else '  OVER'))" "$name" "${peak[$name]}" "$extra"
  "$py" -c "import sys; from benchrow import bound_row; n, p, i, e = sys.argv[1], *map(float, sys.argv[2].split()), int(sys.argv[3]); bound_row(f'peak memory of {n}', p, 'MB', (1 + e) * i)" "$name" "${peak[$name]}" "$extra"
done
