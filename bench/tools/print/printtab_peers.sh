#!/usr/bin/env bash
# The Print tab (bench_printtab) against its latency targets, and its loading of
# photos beside vips on the same files in the same run: 20 generated 4000 x 3000
# JPEGs added through the tab's loadFiles (each decoded whole with its strip
# thumbnail, one after another on the GUI thread) against
#   vips copy photo-N.jpg photo-N.v
# run for the same files one after another (each decoding one file at a time).
# Targets: the tab built and shown under 200 ms; a change of cell size with 100
# photos (layout, cell size label, repaint of the visible page) under 50 ms; the
# loading at most 1.0 x vips.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
vips=/usr/bin/vips
peer_require bench_printtab "$vips" libvips-tools

export LV_BENCH_DIR=$build/bench-data/printtab
mkdir -p "$LV_BENCH_DIR"
ours_run bench_printtab
shown=$(ours_ms BM_PrintTabShown)
cells=$(ours_ms BM_PrintCellSize100)
load=$(ours_ms BM_PrintLoad20x12MP)

vips_copies() {
  for i in $(seq -w 1 20); do
    VIPS_CONCURRENCY=1 "$vips" copy "$LV_BENCH_DIR/photo-$i.jpg" "$work/photo-$i.v"
  done
}
peer=$(peer_median_ms vips_copies)

python3 - "$shown" "$cells" "$load" "$peer" <<'PY'
import sys
from benchrow import ratio_row, bound_row
shown, cells, load, peer = (float(v) for v in sys.argv[1:5])
print("Print tab, ms (medians)")
print(f"  tab built and shown                               ours {shown:8.1f}   target < 200")
print(f"  cell size change with 100 photos                  ours {cells:8.1f}   target < 50")
print(f"  20 x 12 MP JPEGs added (decode and thumbnail)     ours {load:8.0f}   vips copy {peer:8.0f}   ours/peer {load / peer:5.2f}  target <= 1.0")
bound_row("tab built and shown", shown, "ms", 200)
bound_row("cell size change with 100 photos", cells, "ms", 50)
ratio_row("20 x 12 MP JPEGs added through loadFiles", load, peer, "vips copy")
PY
