#!/usr/bin/env bash
# The apply of the effect panels against OpenCV on the generated 6000 x 4000
# photo, at one thread count for both (LV_BENCH_THREADS, by default all cores;
# cv2.setNumThreads the same), with the values the panels send at their defaults:
# wave and swirl against cv2.remap (bicubic) by the same displacement maps, glass
# tiles against cv2.remap (nearest) by the same tile positions, the zoom blur
# against 32 nearest cv2.warpAffine scalings toward the centre summed, motion blur
# against cv2.filter2D with a line as long as our trail, emboss against
# cv2.filter2D with the emboss matrix and the grey conversion; maps and kernels
# are made before the timing. Then the preview latency of each radiating effect on
# a 2560 x 1440 copy (held to 100 ms) and each apply's peak memory above the
# source, against the result and one scratch image. Ratios are ours / peer: below
# 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
[ -x "$build/bench/bench_effectpanels" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
peer_opencv_threads
peer_shm
read -r width height < <("$build/bench/bench_effectpanels" --dump "$shm/image.bgra")

ours_run bench_effectpanels
names=(Wave Swirl ZoomBlur MotionBlur Emboss GlassTile)
declare -A ours peak latency
for name in "${names[@]}"; do
  ours[$name]=$(ours_ms "BM_$name")
  peak[$name]=$(ours_peak "BM_Peak$name")
done
for name in RadialBlur ZoomBlur Swirl Wave; do
  latency[$name]=$(ours_ms "BM_Latency$name")
done

mine() { "$py" "$here/effectpanels_peer.py" "$shm/image.bgra" "$width" "$height" "$threads" "$@"; }
kernels() { "$py" "$here/../kernels/opencv_peer.py" "$shm/image.bgra" "$width" "$height" "$threads" "$@"; }
declare -A peer label
peer[Wave]=$(mine wave);           label[Wave]="remap bicubic"
peer[Swirl]=$(mine swirl);         label[Swirl]="remap bicubic"
peer[GlassTile]=$(mine glasstile); label[GlassTile]="remap nearest"
peer[ZoomBlur]=$(mine zoomblur);   label[ZoomBlur]="32 x warpAffine nearest, summed"
peer[MotionBlur]=$(kernels motion 80); label[MotionBlur]="filter2D, line of the trail"
peer[Emboss]=$(kernels emboss);    label[Emboss]="filter2D emboss + grey"
rm -f "$shm/image.bgra"

echo "$width x $height, $threads threads"
for name in "${names[@]}"; do
  "$py" -c "import sys; n, o, p, q = sys.argv[1:]; print(f'{n:<11}{float(o):9.1f} ms   {p:<34}{float(q):9.1f} ms   ours / peer = {float(o) / float(q):5.2f}')" \
    "$name" "${ours[$name]}" "${label[$name]}" "${peer[$name]}"
  bench_ratio "$name" "${ours[$name]}" "${peer[$name]}" "cv2 ${label[$name]}"
done
for name in RadialBlur ZoomBlur Swirl Wave; do
  "$py" -c "import sys; n, o = sys.argv[1:]; print(f'preview {n:<11}{float(o):7.1f} ms on 2560 x 1440, target 100 ms: ' + ('met' if float(o) <= 100 else 'MISSED'))" \
    "$name" "${latency[$name]}"
  bench_bound "preview $name on 2560 x 1440" "${latency[$name]}" ms 100
done
for name in "${names[@]}"; do
  "$py" -c "import sys; n, p, i = sys.argv[1], *map(float, sys.argv[2].split()); print(f'peak {n:<11}{p:7.0f} MB above the source, limit {2 * i:.0f} MB' + ('' if p <= 2 * i else '  OVER'))" \
    "$name" "${peak[$name]}"
  "$py" -c "import sys; from benchrow import bound_row; n, p, i = sys.argv[1], *map(float, sys.argv[2].split()); bound_row(f'peak memory of {n}', p, 'MB', 2 * i)" \
    "$name" "${peak[$name]}"
done
