#!/usr/bin/env bash
# The opacity and level test workers against OpenCV on the generated 6000 x 4000
# photo, at one thread count for both (LV_BENCH_THREADS, by default all cores;
# cv2.setNumThreads the same): opacity 50 against cv2.multiply of the four channels
# by 0.5, level test +100 against a saturating cv2.add of 100 to the three colour
# channels. Our workers hand back a new image each run, whose fresh pages the
# system clears on first touch, where the peer writes into an array made before
# its timing; the kernels alone, into a kept result, are shown beside them. Then a
# slider release on the jitter and opacity tools until the preview is shown (held
# to 150 ms; opacity gathers changes for 100 ms first), and the peak memory of
# each worker run and release. Ratios are ours / peer: below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
[ -x "$build/bench/bench_sliderpanels" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
peer_opencv_threads
peer_shm
read -r width height < <("$build/bench/bench_sliderpanels" --dump "$shm/image.bgra")

ours_run bench_sliderpanels
declare -A ours
for name in Opacity Leveltest OpacityKernel LeveltestKernel JitterRelease OpacityRelease; do
  ours[$name]=$(ours_ms "BM_$name")
done
peak_opacity=$(ours_peak BM_PeakOpacity)
peak_level=$(ours_peak BM_PeakLeveltest)
peak_jitter=$(ours_peak BM_JitterRelease)
peak_release=$(ours_peak BM_OpacityRelease)

peer() { "$py" "$here/../kernels/opencv_peer.py" "$shm/image.bgra" "$width" "$height" "$threads" "$@"; }
cv_scale=$(peer scale4 50)
cv_add=$(peer addbgr 100)
rm -f "$shm/image.bgra"

echo "$width x $height, $threads threads"
row() {
  "$py" -c "import sys; n, o, p, q = sys.argv[1:]; print(f'{n:<26}{float(o):9.1f} ms   {p:<32}{float(q):9.1f} ms   ours / peer = {float(o) / float(q):5.2f}')" "$@"
  bench_ratio "$1" "$2" "$4" "$3"
}
row "opacity 50" "${ours[Opacity]}" "cv2.multiply BGRA by 0.5" "$cv_scale"
row "level test +100" "${ours[Leveltest]}" "cv2.add 100 to BGR" "$cv_add"
row "opacity kernel, kept" "${ours[OpacityKernel]}" "cv2.multiply BGRA by 0.5" "$cv_scale"
row "level test kernel, kept" "${ours[LeveltestKernel]}" "cv2.add 100 to BGR" "$cv_add"
for name in JitterRelease OpacityRelease; do
  "$py" -c "import sys; n, o = sys.argv[1:]; print(f'{n:<26}{float(o):9.1f} ms   release to shown preview, target 150 ms: ' + ('met' if float(o) <= 150 else 'MISSED'))" "$name" "${ours[$name]}"
  bench_bound "$name, release to shown preview" "${ours[$name]}" ms 150
done
# A worker run may hold its result; a release the new result and the preview's copy.
for entry in "worker opacity:$peak_opacity:1" "worker level test:$peak_level:1" \
             "release jitter:$peak_jitter:2" "release opacity:$peak_release:2"; do
  IFS=: read -r name figures images <<<"$entry"
  "$py" -c "import sys; n, p, i, k = sys.argv[1], *map(float, sys.argv[2].split()), int(sys.argv[3]); limit = k * i; print(f'peak {n:<22}{p:7.0f} MB above the source, limit {limit:.0f} MB' + ('' if p <= limit else '  OVER')); import benchrow; benchrow.bound_row(f'peak memory of {n}', p, 'MB', limit)" "$name" "$figures" "$images"
done
