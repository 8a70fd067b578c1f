#!/usr/bin/env bash
# The tone and grain workers against their peers on the generated 6000 x 4000
# photo, at one thread count for all (LV_BENCH_THREADS, by default all cores;
# cv2.setNumThreads and MAGICK_THREAD_LIMIT the same): smart blur at radius 9
# against cv2.bilateralFilter of the same diameter, the adaptive threshold against
# cv2.adaptiveThreshold with a Gaussian mean of the same radius, Otsu against
# cv2.threshold with THRESH_OTSU, the ordered dither against ImageMagick
# "-ordered-dither o8x8", Sierra Lite against "-dither FloydSteinberg
# -monochrome", gaussian noise against "+noise Gaussian" and despeckle at radius
# 3 against cv2.medianBlur(7). ImageMagick reads the photo from its memory-mapped
# cache format, made beforehand, and writes nowhere. Ends with each worker's peak
# memory of one run above the source, against the result and one float plane.
# Ratios are ours / peer: below 1.0 we are faster. Everything runs on the whole
# photo: one repetition of ours, three runs after a warm-up of each ImageMagick
# peer and of the slow OpenCV ones (bilateral, adaptive threshold and median,
# seconds a call), seven of Otsu's (LV_BENCH_REPETITIONS and LV_BENCH_RUNS raise
# them).
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
peer_require bench_toneeffects convert imagemagick
peer_opencv_threads
peer_shm
read -r width height < <("$build/bench/bench_toneeffects" --dump "$shm/image.bgra")
convert -size "${width}x${height}" -depth 8 "bgra:$shm/image.bgra" "$shm/image.mpc"

# One repetition of ours and three peer runs: our seven effects on the whole photo and
# ImageMagick's dithers and noise are most of the script's time.
ours_repetitions=1
peer_runs=3
ours_run bench_toneeffects
names=(SmartBlur AdaptiveThreshold OtsuThreshold OrderedDither SierraLite GaussianNoise Despeckle)
declare -A ours peak
for name in "${names[@]}"; do
  ours[$name]=$(ours_ms "BM_$name")
  peak[$name]=$(ours_peak "BM_Peak$name")
done

cv() { "$py" "$here/toneeffects_peer.py" "$shm/image.bgra" "$width" "$height" "$threads" "$1"; }
export MAGICK_THREAD_LIMIT=$threads
im() { peer_median_ms convert "$shm/image.mpc" "$@" null:; }
declare -A peer label
peer[SmartBlur]=$(cv bilateral);         label[SmartBlur]="cv2.bilateralFilter d 19"
peer[AdaptiveThreshold]=$(cv adaptive);  label[AdaptiveThreshold]="cv2.adaptiveThreshold Gaussian"
peer[OtsuThreshold]=$(cv otsu);          label[OtsuThreshold]="cv2.threshold THRESH_OTSU"
peer[OrderedDither]=$(im -ordered-dither o8x8);              label[OrderedDither]="convert -ordered-dither o8x8"
peer[SierraLite]=$(im -dither FloydSteinberg -monochrome);   label[SierraLite]="convert -dither FloydSteinberg -monochrome"
peer[GaussianNoise]=$(im +noise Gaussian);                   label[GaussianNoise]="convert +noise Gaussian"
peer[Despeckle]=$(cv median);            label[Despeckle]="cv2.medianBlur 7"
rm -f "$shm/image.bgra" "$shm/image.mpc" "$shm/image.cache"

echo "$width x $height, $threads threads, load $(cut -d' ' -f1-3 /proc/loadavg)"
for name in "${names[@]}"; do
  "$py" -c "import sys; n, o, p, q = sys.argv[1:]; print(f'{n:<18}{float(o):9.1f} ms   {p:<44}{float(q):9.1f} ms   ours / peer = {float(o) / float(q):5.2f}')" \
    "$name" "${ours[$name]}" "${label[$name]}" "${peer[$name]}"
  bench_ratio "$name" "${ours[$name]}" "${peer[$name]}" "${label[$name]}"
done
for name in "${names[@]}"; do
  "$py" -c "import sys; n, p, i = sys.argv[1], *map(float, sys.argv[2].split()); limit = 2 * i; print(f'peak {n:<18}{p:7.0f} MB above the source, limit {limit:.0f} MB' + ('' if p <= limit else '  OVER')); import benchrow; benchrow.bound_row(f'peak memory of {n}', p, 'MB', limit)" "$name" "${peak[$name]}"
done
