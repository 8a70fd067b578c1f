#!/usr/bin/env bash
# Flattening 20 objects (each a 1000 x 1000 picture with a star path) into a
# generated 6000 x 4000 photo: toImage of the object layer (bench_objectflatten, on
# the GUI thread as saving runs it) against ImageMagick's convert compositing the same
# objects, pre-rendered by our kind as RGBA layers, over the same photo read as raw
# RGBA from memory-backed files, on all cores. Ratio ours / peer: at or below 1.0 we
# are as fast or faster. Then the memory of ours beside the result, 20 outlined text
# objects and 20 clipped image objects flattened alike (textobject_magick.sh sets text
# against a peer), the worst case of
# isAllItemsInRect (target under 50 ms) and saveState of 200 objects (under 5 ms).
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
magick=/usr/bin/convert
peer_require bench_objectflatten "$magick" imagemagick
threads=${LV_BENCH_THREADS:-$(nproc)}
threads=$(( threads > 16 ? 16 : threads ))

ours_run bench_objectflatten
flatten=$(ours_ms BM_Flatten20Objects)
texts=$(ours_ms BM_Flatten20Texts)
images=$(ours_ms BM_Flatten20Images)
inrect=$(ours_ms BM_AllItemsInRectWorstCase)
save=$(ours_ms BM_SaveState200)
read -r peak image <<< "$(ours_peak BM_Flatten20Objects)"

layers=$(mktemp -d /dev/shm/lv_flatten.XXXXXX)
trap 'rm -rf "$work" "$layers"' EXIT
"$build/bench/bench_objectflatten" --write-layers "$layers"
args=(-limit thread "$threads" -size 6000x4000 -depth 8 "rgba:$layers/photo.rgba")
while read -r name w h x y; do
  args+=( "(" -size "${w}x${h}" -depth 8 "rgba:$layers/$name" ")" -geometry "+${x}+${y}" -composite )
done < "$layers/layers.txt"
peer=$(peer_median_ms "$magick" "${args[@]}" -depth 8 "rgba:$layers/out.rgba")

python3 - <<PY
flatten, peer = $flatten, $peer
print(f"flatten 20 objects into 6000 x 4000: ours {flatten:8.1f} ms   convert -composite ({$threads} threads) {peer:8.1f} ms   ours / peer = {flatten / peer:5.2f}")
print(f"memory above the source while flattening: {$peak:.1f} MB (result {$image:.1f} MB; the objects' own pictures are shared)")
print(f"flatten 20 outlined text objects with drop shadows into 6000 x 4000: ours {$texts:8.1f} ms")
print(f"flatten 20 clipped, turned image objects with drop shadows into 6000 x 4000: ours {$images:8.1f} ms")
print(f"isAllItemsInRect, 20 objects over the edge: {$inrect:.1f} ms (target: under 50 ms)")
print(f"saveState of 200 objects: {$save:.2f} ms (target: under 5 ms)")
from benchrow import ratio_row, bound_row
ratio_row("flatten 20 objects into 6000 x 4000", flatten, peer, f"convert -composite ({$threads} threads)")
bound_row("isAllItemsInRect, 20 objects over the edge", $inrect, "ms", 50)
bound_row("saveState of 200 objects", $save, "ms", 5)
PY
