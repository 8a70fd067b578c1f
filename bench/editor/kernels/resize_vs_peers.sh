#!/usr/bin/env bash
# Resizing, rotating and flipping against OpenCV and vips on one generated
# 24-megapixel image, to 50 % and 75 %: "Scale" (bilinear) against cv2.resize
# INTER_LINEAR and "ScaleQt" (area) against INTER_AREA and vips resize, at the same
# thread count (LV_BENCH_THREADS, by default the controller's); the Lanczos path,
# which runs on one thread, against INTER_LANCZOS4 with cv2.setNumThreads(1) and
# vips resize --kernel lanczos3 with VIPS_CONCURRENCY=1; "Rotate" by 7 degrees
# against cv2.warpAffine, "Flip" against cv2.flip and "Rotate90x" against
# cv2.rotate; then the peak memory of one resize beside the result's size. Ratios
# are ours / peer: below 1.0 we are faster. The vips figures are program runs
# (process start, load of its own .v file and write included).
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
peer_require bench_resize vips libvips-tools
py=/usr/bin/python3
peer_opencv_threads
peer_shm
read -r width height < <("$build/bench/bench_resize" --dump "$shm/image.bgra")

ours_run bench_resize
declare -A ours
for name in ScaleBilinear50 ScaleBilinear75 ScaleQt50 ScaleQt75 Lanczos50 Lanczos75 Rotate7 Flip Rotate90x \
            WorkerArea50 WorkerSharper50 Memcpy96MB; do
  ours[$name]=$(ours_ms "BM_$name")
done
memory=$(python3 - "$work/ours.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))['benchmarks']
for b in runs:
    if b['name'].startswith('BM_Peak') and b.get('aggregate_name') == 'median' and 'peak_mb_above_source' in b:
        print(b['name'].split('/')[0][7:], '%.1f' % b['peak_mb_above_source'], '%.1f' % b['result_mb'])
PY
)

peer() { "$py" "$here/opencv_peer.py" "$shm/image.bgra" "$width" "$height" "$1" "${@:2}"; }
cv_linear50=$(peer "$threads" linear 0.5)
cv_linear75=$(peer "$threads" linear 0.75)
cv_area50=$(peer "$threads" area 0.5)
cv_area75=$(peer "$threads" area 0.75)
cv_lanczos50=$(peer 1 lanczos 0.5)
cv_lanczos75=$(peer 1 lanczos 0.75)
cv_warp=$(peer "$threads" warp 7)
cv_flip=$(peer "$threads" flip)
cv_rot90=$(peer "$threads" rot90)

vips rawload "$shm/image.bgra" "$shm/image.v" "$width" "$height" 4
vips_area50=$(VIPS_CONCURRENCY=$threads peer_median_ms vips resize "$shm/image.v" "$shm/out.v" 0.5)
vips_area75=$(VIPS_CONCURRENCY=$threads peer_median_ms vips resize "$shm/image.v" "$shm/out.v" 0.75)
vips_lanczos50=$(VIPS_CONCURRENCY=1 peer_median_ms vips resize "$shm/image.v" "$shm/out.v" 0.5 --kernel lanczos3)
vips_lanczos75=$(VIPS_CONCURRENCY=1 peer_median_ms vips resize "$shm/image.v" "$shm/out.v" 0.75 --kernel lanczos3)
rm -f "$shm/image.v" "$shm/out.v" "$shm/image.bgra"

"$py" - "$threads" "$width" "$height" "$memory" <<PY
import sys
threads, width, height, memory = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
from benchrow import ratio_row
print(f"{width} x {height}, {threads} threads (the Lanczos rows at 1 thread)")
def row(name, ours, peer_name, peer):
    print(f"{name:<28}{ours:9.1f} ms   {peer_name:<40}{peer:9.1f} ms   ours / peer = {ours / peer:5.2f}")
    ratio_row(name, ours, peer, peer_name)
row("Scale bilinear 50 %", ${ours[ScaleBilinear50]}, "cv2.resize INTER_LINEAR", $cv_linear50)
row("Scale bilinear 75 %", ${ours[ScaleBilinear75]}, "cv2.resize INTER_LINEAR", $cv_linear75)
row("ScaleQt 50 %", ${ours[ScaleQt50]}, "cv2.resize INTER_AREA", $cv_area50)
row("ScaleQt 75 %", ${ours[ScaleQt75]}, "cv2.resize INTER_AREA", $cv_area75)
row("ScaleQt 50 %", ${ours[ScaleQt50]}, "vips resize (program)", $vips_area50)
row("ScaleQt 75 %", ${ours[ScaleQt75]}, "vips resize (program)", $vips_area75)
row("Lanczos 50 %, 1 thread", ${ours[Lanczos50]}, "cv2.resize INTER_LANCZOS4, 1 thread", $cv_lanczos50)
row("Lanczos 75 %, 1 thread", ${ours[Lanczos75]}, "cv2.resize INTER_LANCZOS4, 1 thread", $cv_lanczos75)
row("Lanczos 50 %, 1 thread", ${ours[Lanczos50]}, "vips resize lanczos3, 1 thread (program)", $vips_lanczos50)
row("Lanczos 75 %, 1 thread", ${ours[Lanczos75]}, "vips resize lanczos3, 1 thread (program)", $vips_lanczos75)
row("Rotate 7 degrees", ${ours[Rotate7]}, "cv2.warpAffine INTER_LINEAR", $cv_warp)
row("Flip left to right", ${ours[Flip]}, "cv2.flip", $cv_flip)
row("Rotate90x clockwise", ${ours[Rotate90x]}, "cv2.rotate", $cv_rot90)
print(f"{'resize worker, area 50 %':<28}{${ours[WorkerArea50]}:9.1f} ms   (a new result each time)")
print(f"{'resize worker, sharper 50 %':<28}{${ours[WorkerSharper50]}:9.1f} ms")
print(f"{'memcpy 96 MB, one thread':<28}{${ours[Memcpy96MB]}:9.1f} ms")
source_mb = width * height * 4 / 1048576
for line in memory.splitlines():
    name, peak, result = line.split()
    print(f"peak of one resize, {name:<14}{float(peak):7.1f} MB above the source ({source_mb:.1f} MB); result {float(result):.1f} MB")
PY
