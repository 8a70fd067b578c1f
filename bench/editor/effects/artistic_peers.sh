#!/usr/bin/env bash
# The frosted-glass, under-water, mosaic, brush-stroke and stained-glass workers
# at their panels' defaults against their peers on the generated 6000 x 4000
# photo, at one thread count for all (LV_BENCH_THREADS, by default all cores;
# MAGICK_THREAD_LIMIT and cv2.setNumThreads the same): frosted glass against
# ImageMagick "-spread 8", under water against cv2.remap by the same sine-wave
# displacement maps made before timing (bilinear, reflected borders), the square
# mosaic of 120-pixel cells against cv2.resize INTER_AREA down and INTER_NEAREST
# back up, brush strokes against ImageMagick "-paint 4" (its painterly filter).
# ImageMagick runs as a program reading the photo from its memory-mapped cache
# format and writing nowhere. Stained glass has no peer. Each is held to 1.5 s.
# Ends with each worker's peak memory of one run above the source against the
# result and the engine's tables. Ratios are ours / peer: below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
peer_require bench_artistic convert imagemagick
peer_opencv_threads
export MAGICK_THREAD_LIMIT=$threads
peer_shm
read -r width height < <("$build/bench/bench_artistic" --dump "$shm/image.bgra")
convert -size "${width}x${height}" -depth 8 "bgra:$shm/image.bgra" "$shm/image.mpc"

ours_run bench_artistic
names=(FrostedGlass Underwater Mosaic Strokes StainedGlass)
declare -A ours peak
for name in "${names[@]}"; do
  ours[$name]=$(ours_ms "BM_$name")
  peak[$name]=$(ours_peak "BM_Peak$name")
done

cv() { "$py" "$here/../kernels/opencv_peer.py" "$shm/image.bgra" "$width" "$height" "$threads" "$@"; }
declare -A peer label
peer[FrostedGlass]=$(peer_median_ms convert "$shm/image.mpc" -spread 8 null:)
label[FrostedGlass]="convert -spread 8"
peer[Underwater]=$(cv underwater 50)
label[Underwater]="cv2.remap (maps made before)"
peer[Mosaic]=$(cv mosaic 120)
label[Mosaic]="cv2.resize AREA down, NEAREST up"
peer[Strokes]=$(peer_median_ms convert "$shm/image.mpc" -paint 4 null:)
label[Strokes]="convert -paint 4"
rm -f "$shm"/image.*

echo "$width x $height, $threads threads, load $(cut -d' ' -f1-3 /proc/loadavg)"
for name in FrostedGlass Underwater Mosaic Strokes; do
  "$py" -c "import sys; n, o, p, q = sys.argv[1:]; o, q = float(o), float(q); print(f'{n:<13}{o:9.1f} ms   {p:<34}{q:9.1f} ms   ours / peer = {o / q:5.2f}' + ('' if o / q <= 1.0 else '   ratio target 1.0 MISSED') + ('' if o <= 1500 else '   over 1.5 s'))" \
    "$name" "${ours[$name]}" "${label[$name]}" "${peer[$name]}"
  bench_ratio "$name" "${ours[$name]}" "${peer[$name]}" "${label[$name]}"
  bench_bound "$name, whole photo" "${ours[$name]}" ms 1500
done
"$py" -c "import sys; o = float(sys.argv[1]); print(f'StainedGlass {o:9.1f} ms   no peer; target 1.5 s: ' + ('met' if o <= 1500 else 'MISSED'))" "${ours[StainedGlass]}"
bench_bound "StainedGlass, whole photo" "${ours[StainedGlass]}" ms 1500
# The engine's tables: the strokes grid of 1024 x 768 points of 8 bytes and its
# shape list; the others hold well under a megabyte (the stained-glass jitter, the
# mosaic tiles, the under-water wave rows of each band). Each has 2 MB more for
# the filter threads' own heaps.
declare -A tables=([FrostedGlass]=2 [Underwater]=2 [Mosaic]=2 [StainedGlass]=2 [Strokes]=10)
for name in "${names[@]}"; do
  "$py" -c "import sys; n, p, i, t = sys.argv[1], *map(float, sys.argv[2].split()), float(sys.argv[3]); limit = i + t; print(f'peak {n:<13}{p:7.1f} MB above the source, limit {limit:.1f} MB (result + tables)' + ('' if p <= limit else '  OVER'))" \
    "$name" "${peak[$name]}" "${tables[$name]}"
  "$py" -c "import sys; from benchrow import bound_row; n, p, i, t = sys.argv[1], *map(float, sys.argv[2].split()), float(sys.argv[3]); bound_row(f'peak memory of {n}', p, 'MB', i + t)" \
    "$name" "${peak[$name]}" "${tables[$name]}"
done
