#!/usr/bin/env bash
# The print page layout (bench_printlayout) against its latency targets; no peer
# lays out this page, so ImageMagick's montage of the same 4 x 5 page of 20
# generated 6000 x 4000 photos at 300 dpi into a PDF is timed in the same run for
# reference only:
#   montage photo-*.jpg -tile 4x5 -geometry 472x590+12+12 -density 300 page.pdf
# Targets: one layout of 1,000 photos under 1 ms; the preview paint of one fitted
# A4 page of 20 photos under 30 ms; one printed page of 20 photos of 24 MP at
# 300 dpi into a PDF under 2 s on all cores, with a peak memory growth of at most
# the photos plus one scaled copy of each.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
montage=/usr/bin/montage
peer_require bench_printlayout "$montage" imagemagick
peer_runs=${peer_runs:-3}

export LV_BENCH_DIR=$build/bench-data/print
mkdir -p "$LV_BENCH_DIR"
ours_run bench_printlayout
layout=$(ours_ms BM_PrintLayout1000)
preview=$(ours_ms BM_PrintPreviewPage20)
page=$(ours_ms BM_PrintPage20x24MP)

for i in $(seq -w 1 20); do
  photo=$LV_BENCH_DIR/photo-$i.jpg
  [ -f "$photo" ] || "$montage" -size 6000x4000 "gradient:hsb($((i * 17 % 360)),70%,90%)-hsb($((i * 53 % 360)),80%,35%)" \
    -geometry +0+0 -quality 90 "$photo"
done
peer_page() { (cd "$LV_BENCH_DIR" && "$montage" photo-*.jpg -tile 4x5 -geometry 472x590+12+12 -density 300 "$work/page.pdf"); }
peer=$(peer_median_ms peer_page)

python3 - "$work/ours.json" "$layout" "$preview" "$page" "$peer" "$(nproc)" <<'PY'
import json, sys
from benchrow import bound_row
runs = json.load(open(sys.argv[1]))['benchmarks']
layout, preview, page, peer = (float(v) for v in sys.argv[2:6])
cores = sys.argv[6]
def figure(name, key):
    return max((b[key] for b in runs if b['name'].split('/')[0] == name and key in b), default=0)
print(f"Print page layout, {cores} cores, ms (medians)")
print(f"  one layout of 1,000 photos                         ours {layout:8.3f}   target < 1")
print(f"  preview paint of one fitted A4 page of 20 photos   ours {preview:8.1f}   target < 30")
print(f"  one printed page, 20 x 24 MP at 300 dpi, PDF       ours {page:8.0f}   target < 2000   (montage, decoding its JPEGs: {peer:.0f})")
print(f"  peak memory growth of the printed page: ours {figure('BM_PrintPage20x24MP', 'peakMB'):.0f} MB (bound {figure('BM_PrintPage20x24MP', 'boundMB'):.0f} MB)")
bound_row("one layout of 1,000 photos", layout, "ms", 1)
bound_row("preview paint of one fitted A4 page of 20 photos", preview, "ms", 30)
bound_row("one printed page of 20 x 24 MP photos at 300 dpi into a PDF", page, "ms", 2000)
bound_row("peak memory growth of the printed page", figure('BM_PrintPage20x24MP', 'peakMB'), "MB",
          figure('BM_PrintPage20x24MP', 'boundMB'))
PY
