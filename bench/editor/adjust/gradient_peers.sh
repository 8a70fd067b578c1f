#!/usr/bin/env bash
# The gradient map and gradient fill workers against their peers on the generated
# 6000 x 4000 photo, at one thread count for both (LV_BENCH_THREADS, by default all
# cores; cv2.setNumThreads the same): the map (normal, 100 %) against cv2.cvtColor
# to grey and cv2.applyColorMap with the same 256-colour table; the fill (linear at
# 45 degrees, overlay, 100 %) against a cv2/numpy linear ramp laid over by the
# overlay formula, and against one ImageMagick "convert" run that reads the photo,
# makes a "gradient:" image at 45 degrees, composes it in Overlay and writes the
# result (file load and write included in its time). Then each run's peak memory
# above the source, against the result. Ratios are ours / peer: below 1.0 we are
# faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
peer_require bench_gradienttools convert imagemagick
peer_opencv_threads
peer_shm
read -r width height < <("$build/bench/bench_gradienttools" --dump "$shm/image.bgra")
"$build/bench/bench_gradienttools" --table "$shm/table.bgr"

ours_run bench_gradienttools
names=(GradientMap GradientFill)
declare -A ours peak
for name in "${names[@]}"; do
  ours[$name]=$(ours_ms "BM_$name")
  peak[$name]=$(ours_peak "BM_Peak$name")
done
mine() { "$py" "$here/gradient_peer.py" "$shm/image.bgra" "$width" "$height" "$threads" "$1" "$shm/table.bgr"; }
map_cv=$(mine map)
fill_cv=$(mine fill)
magick_run() {
  MAGICK_THREAD_LIMIT=$threads convert -size "${width}x${height}" -depth 8 "bgra:$shm/image.bgra" \
    \( -size "${width}x${height}" -define gradient:angle=45 "gradient:#21150b-#f8ecd6" \) \
    -compose Overlay -composite "bgra:$shm/out.bgra"
}
fill_magick=$(peer_median_ms magick_run)
rm -f "$shm/image.bgra" "$shm/table.bgr" "$shm/out.bgra"

echo "$width x $height, $threads threads"
row() {
  "$py" -c "import sys; n, o, p, q = sys.argv[1:]; print(f'{n:<14}{float(o):9.1f} ms   {p:<46}{float(q):9.1f} ms   ours / peer = {float(o) / float(q):5.2f}')" "$@"
  bench_ratio "$1" "$2" "$4" "$3"
}
row GradientMap "${ours[GradientMap]}" "cvtColor grey, applyColorMap" "$map_cv"
row GradientFill "${ours[GradientFill]}" "numpy ramp, overlay formula" "$fill_cv"
row GradientFill "${ours[GradientFill]}" "convert gradient: Overlay (load, write)" "$fill_magick"
for name in "${names[@]}"; do
  read -r above image <<<"${peak[$name]}"
  echo "$name: peak of one run $above MB above the source (the result is $image MB)"
done
