#!/usr/bin/env bash
# The final image of one photo with objects over it (bench_batchobjects:
# BatchWidget::makeImage of the generated 24 MP photo with one text object and one
# 1200 x 900 PNG image object) beside ImageMagick compositing the same PNG in the
# middle of the same photo and drawing the same text with -annotate:
#   convert photo.mpc picture.png -gravity center -composite \
#           -pointsize 200 -fill white -annotate +0+1500 TEXT null:
# The photo is handed to convert in its own pixel cache format (made once, untimed),
# so that neither side decodes or encodes a file in the timed part; null: writes
# nothing. Target: ours at most 1.0 times the peer's time; peak memory growth at most
# the result, its copy and one image of the object layer.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
convert=/usr/bin/convert
peer_require bench_batchobjects "$convert" imagemagick

export LV_BENCH_DIR=$work
ours_run bench_batchobjects
"$convert" "$work/objects-photo.jpg" "$work/objects-photo.mpc"
text='LumivandraX batch 2026'

convert_peer() {
  "$convert" "$work/objects-photo.mpc" "$work/objects-picture.png" -gravity center -composite \
    -pointsize 200 -fill white -annotate +0+1500 "$text" null:
}

ours=$(ours_ms BM_MakeImageWithObjects)
peer=$(peer_median_ms convert_peer)
read -r peak image < <(ours_peak BM_MakeImageWithObjects)

python3 - "$work/ours.json" "$ours" "$peer" "$peak" "$(nproc)" <<'PY'
import json, sys
from benchrow import ratio_row, bound_row
ours, peer, peak, cores = float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
runs = json.load(open(sys.argv[1]))['benchmarks']
bound = max((b['boundMB'] for b in runs if b['name'].startswith('BM_MakeImageWithObjects') and 'boundMB' in b), default=0)
print(f"Final image of a 24 MP photo with a text and a PNG image object, {cores} cores, ms (medians)")
print(f"  ours {ours:8.1f}   convert {peer:8.1f}   ours/peer {ours / peer:5.2f}  target <= 1.0")
print(f"  peak memory growth {peak:.0f} MB, bound {bound:.0f} MB")
ratio_row("final image with a text and an image object", ours, peer, "convert -composite -annotate")
bound_row("peak memory growth of the final image", peak, "MB", bound)
PY
