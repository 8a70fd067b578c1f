#!/usr/bin/env bash
# The sticker picker opened on a category of 25 of the bundle's stickers:
# bench_stickerpicker times the first painted grid (target: under 50 ms) and every
# thumbnail decoded and painted (target: under 300 ms; decoding runs on the picker's
# loader thread while the GUI thread waits); rsvg-convert (librsvg2-bin) rasterises
# the same 25 files at 64 x 64 pixels one after another, one process per file as a
# caller of the tool would, writing PNG files. Ratio ours / peer: at or below 1.0
# we are as fast or faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_stickerpicker rsvg-convert librsvg2-bin

stickers=$work/stickers
"$build/bench/bench_stickerpicker" --write-stickers "$stickers"
ours_run bench_stickerpicker
first=$(ours_ms BM_FirstPaint)
all=$(ours_ms BM_AllThumbnails)

rasterise_all() {
  for f in "$stickers"/*.svg; do
    rsvg-convert -w 64 -h 64 -o "$work/peer.png" "$f"
  done
}
peer=$(peer_median_ms rasterise_all)
python3 - "$first" "$all" "$peer" <<'PY'
import sys
first, ours, peer = (float(x) for x in sys.argv[1:4])
print(f"first paint of the grid: {first:7.2f} ms (target under 50 ms)")
print(f"25 thumbnails: ours {ours:7.2f} ms (target under 300 ms)   rsvg-convert 25 x 64 px {peer:7.2f} ms   "
      f"ours / peer = {ours / peer:5.2f}")
from benchrow import ratio_row, bound_row
bound_row("first paint of the sticker grid", first, "ms", 50)
ratio_row("25 sticker thumbnails", ours, peer, "rsvg-convert 25 x 64 px")
bound_row("25 sticker thumbnails", ours, "ms", 300)
PY
