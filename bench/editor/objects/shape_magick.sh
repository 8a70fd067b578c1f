#!/usr/bin/env bash
# 500 shapes of mixed types with outlines and drop shadows over a generated 6000 x 4000
# photo: flattening the object layer that holds them (bench_shapeobject, on the GUI
# thread as saving runs it) against ImageMagick's convert drawing the same primitives
# (shadows, outlines, shapes; the program prints them as a draw file) onto the same
# photo, read as raw RGBA from memory-backed files, on all cores. Ratio ours / peer: at
# or below 1.0 we are as fast or faster. Then the shapes repainted unchanged at a zoom
# that fits the photo into a 1200 x 800 view (target under 16 ms).
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
magick=/usr/bin/convert
peer_require bench_shapeobject "$magick" imagemagick
threads=${LV_BENCH_THREADS:-$(nproc)}
threads=$(( threads > 16 ? 16 : threads ))

ours_run bench_shapeobject
flatten=$(ours_ms BM_FlattenShapes)
repaint=$(ours_ms BM_RepaintShapes)

shm=$(mktemp -d /dev/shm/lv_shapeobject.XXXXXX)
trap 'rm -rf "$work" "$shm"' EXIT
"$build/bench/bench_shapeobject" --write-photo "$shm/photo.rgba"
"$build/bench/bench_shapeobject" --print-mvg > "$shm/shapes.mvg"
peer=$(peer_median_ms "$magick" -limit thread "$threads" -size 6000x4000 -depth 8 "rgba:$shm/photo.rgba" \
  -draw "@$shm/shapes.mvg" -depth 8 "rgba:$shm/out.rgba")

python3 - <<PY
flatten, peer, repaint = $flatten, $peer, $repaint
print(f"500 shapes with outlines and drop shadows on 6000 x 4000, flattened: ours {flatten:8.1f} ms   convert -draw ({$threads} threads) {peer:8.1f} ms   ours / peer = {flatten / peer:5.2f}")
print(f"the same shapes repainted unchanged at the view's zoom: {repaint:.2f} ms (target: under 16 ms)")
from benchrow import ratio_row, bound_row
ratio_row("500 shapes with outlines and drop shadows, flattened", flatten, peer, f"convert -draw ({$threads} threads)")
bound_row("500 shapes repainted unchanged at the view's zoom", repaint, "ms", 16)
PY
