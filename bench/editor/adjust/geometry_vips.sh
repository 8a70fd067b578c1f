#!/usr/bin/env bash
# The whole-photo transforms against vips and OpenCV on the generated 6000 x 4000
# photo, at one thread count for all (LV_BENCH_THREADS, by default the
# controller's; VIPS_CONCURRENCY and cv2.setNumThreads the same): flip against
# vips flip, a quarter turn against vips rot d90, 10 degrees into the bounding box
# against vips rotate, 10 degrees keeping the size against cv2.warpAffine
# (bilinear), straighten by 10 degrees against vips rotate, and the resize to a
# 2000-pixel longer side (smooth, "sharper", "fast") against vips resize and
# vipsthumbnail; then the peak memory of one rotation beside its source and result.
# Ratios are ours / peer: below 1.0 we are faster. The vips figures are program
# runs (process start, load of its own .v file in memory and write included).
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
peer_require bench_transform vips libvips-tools
command -v vipsthumbnail >/dev/null || { echo "$(basename "$0"): vipsthumbnail missing (package libvips-tools)"; exit 1; }
py=/usr/bin/python3
peer_opencv_threads
peer_shm
read -r width height < <("$build/bench/bench_transform" --dump "$shm/image.bgra")

ours_run bench_transform
declare -A ours
for name in Flip Rotate90 Rotate10 Rotate10Keep Straighten10 ResizeSmooth ResizeSharper ResizeFast; do
  ours[$name]=$(ours_ms "BM_$name")
done
memory=$(python3 - "$work/ours.json" <<'PY'
import json, sys
for b in json.load(open(sys.argv[1]))['benchmarks']:
    if b['name'].startswith('BM_PeakRotate10') and b.get('aggregate_name') == 'median':
        print('%.1f %.1f %.1f' % (b['peak_mb_above_source'], b['result_mb'], b['source_mb']))
PY
)

cv_warp=$("$py" "$here/../kernels/opencv_peer.py" "$shm/image.bgra" "$width" "$height" "$threads" warp 10)
vips rawload "$shm/image.bgra" "$shm/image.v" "$width" "$height" 4
rm -f "$shm/image.bgra"
export VIPS_CONCURRENCY=$threads
v() { peer_median_ms vips "$@"; }
vips_flip=$(v flip "$shm/image.v" "$shm/out.v" horizontal)
vips_rot=$(v rot "$shm/image.v" "$shm/out.v" d90)
vips_rotate=$(v rotate "$shm/image.v" "$shm/out.v" 10)
vips_resize=$(v resize "$shm/image.v" "$shm/out.v" "$("$py" -c "print(2000 / $width)")")
vips_thumb=$(peer_median_ms vipsthumbnail "$shm/image.v" --size 2000 -o "$shm/thumb.v")
rm -f "$shm/image.v" "$shm/out.v" "$shm/thumb.v"

"$py" - "$threads" "$width" "$height" "$memory" <<PY
import sys
from benchrow import ratio_row
threads, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
peak, result, source = (float(x) for x in sys.argv[4].split())
print(f"{width} x {height}, {threads} threads")
def row(name, ours, peer_name, peer):
    print(f"{name:<30}{ours:9.1f} ms   {peer_name:<36}{peer:9.1f} ms   ours / peer = {ours / peer:5.2f}")
    ratio_row(name, ours, peer, peer_name)
row("flip left to right", ${ours[Flip]}, "vips flip (program)", $vips_flip)
row("rotate 90", ${ours[Rotate90]}, "vips rot d90 (program)", $vips_rot)
row("rotate 10, bounding box", ${ours[Rotate10]}, "vips rotate 10 (program)", $vips_rotate)
row("rotate 10, same size", ${ours[Rotate10Keep]}, "cv2.warpAffine INTER_LINEAR", $cv_warp)
row("straighten 10", ${ours[Straighten10]}, "vips rotate 10 (program)", $vips_rotate)
row("resize to 2000, smooth", ${ours[ResizeSmooth]}, "vips resize (program)", $vips_resize)
row("resize to 2000, sharper", ${ours[ResizeSharper]}, "vips resize (program)", $vips_resize)
row("resize to 2000, fast", ${ours[ResizeFast]}, "vips resize (program)", $vips_resize)
row("resize to 2000, smooth", ${ours[ResizeSmooth]}, "vipsthumbnail --size 2000 (program)", $vips_thumb)
print(f"rotate 10 peak memory above the source: {peak:.1f} MB; result {result:.1f} MB, source {source:.1f} MB")
PY
