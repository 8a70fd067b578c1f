#!/usr/bin/env bash
# Image objects: the first paint of a 6000 x 4000 picture object in a view zoomed to
# 25 % (bench_imageobject makes its 1500 x 1000 copy on all cores and draws it)
# against libvips resizing the same picture to the same size (`vips resize`, all
# cores, from and to its own format in memory-backed files); and a sticker rasterised
# at 2000 x 2000 against rsvg-convert (librsvg2-bin) drawing the same file at that
# size. The peer's sticker time includes writing its PNG file (it cannot render
# without encoding). Ratio ours / peer: at or below 1.0 we are as fast or faster.
# Then later paints from the kept copy (target: under 16 ms) and the memory of the
# first paint beside the picture, its copy and the canvas.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_imageobject vips libvips-tools
peer_require bench_imageobject rsvg-convert librsvg2-bin
peer_shm

"$build/bench/bench_imageobject" --write-files "$shm"
vips copy "$shm/photo.png" "$shm/photo.v"
ours_run bench_imageobject
first=$(ours_ms BM_FirstZoomedOutPaint)
later=$(ours_ms BM_LaterZoomedOutPaint)
sticker=$(ours_ms BM_StickerRaster2000)
read -r peak image <<< "$(ours_peak BM_FirstZoomedOutPaint)"
resize=$(peer_median_ms vips resize "$shm/photo.v" "$shm/small.v" 0.25)
rsvg=$(peer_median_ms rsvg-convert -w 2000 -h 2000 -o "$shm/sticker.png" "$shm/sticker.svg")

python3 - <<PY
first, resize, sticker, rsvg = $first, $resize, $sticker, $rsvg
print(f"first paint at 25 %, 6000 x 4000: ours {first:8.1f} ms   vips resize {resize:8.1f} ms   ours / peer = {first / resize:5.2f}")
print(f"sticker raster 2000 x 2000:       ours {sticker:8.1f} ms   rsvg-convert (with PNG) {rsvg:8.1f} ms   ours / peer = {sticker / rsvg:5.2f}")
print(f"later paints at 25 %: {$later:.2f} ms (target: under 16 ms)")
from benchrow import ratio_row, bound_row
ratio_row("first paint at 25 %, 6000 x 4000", first, resize, "vips resize")
ratio_row("sticker raster 2000 x 2000", sticker, rsvg, "rsvg-convert (with PNG)")
bound_row("later paints at 25 %", $later, "ms", 16)
quarter = 1500 * 1000 * 4 / 2**20
print(f"memory above the picture in the first paint: {$peak:.1f} MB (picture {$image:.1f} MB; its quarter copy and the canvas {quarter:.1f} MB each)")
PY
