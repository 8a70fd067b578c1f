#!/usr/bin/env bash
# Joining photos with the Combine tab (bench_combine) beside vips on the same files
# and the same cores, each side starting from the JPEG files and ending with the
# written JPEG quality 90:
#   36 generated 4000 x 3000 photos as a 6-column tile grid at the original size
#   (24000 x 18000): vips arrayjoin "p01.jpg ... p36.jpg" out.jpg[Q=90] --across 6;
#   20 of them joined downwards at the width 2048: vips resize of each to 2048
#   wide, then vips arrayjoin ... --across 1.
# Also a relayout of 200 rows after a margin change. Targets: ours / vips at most
# 1.0; our peak memory growth at most the decoded photos plus one output image plus
# 10 %; the relayout under 5 ms.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
vips=/usr/bin/vips
peer_require bench_combine "$vips" libvips-tools

export LV_BENCH_DIR=$build/bench-data/combine
mkdir -p "$LV_BENCH_DIR"
ours_run bench_combine
photos=()
for i in $(seq -w 1 36); do photos+=("$LV_BENCH_DIR/p$i.jpg"); done
tiles=$(ours_ms BM_CombineTiles36)
down=$(ours_ms BM_CombineDown20)
relayout=$(ours_ms BM_RelayoutMargin200)

vips_tiles() { "$vips" arrayjoin "${photos[*]}" "$work/tiles.jpg[Q=90]" --across 6; }
vips_down() {
  local resized=()
  for p in "${photos[@]:0:20}"; do
    local r=$work/r_$(basename "$p" .jpg).v
    "$vips" resize "$p" "$r" 0.512
    resized+=("$r")
  done
  "$vips" arrayjoin "${resized[*]}" "$work/down.jpg[Q=90]" --across 1
}
peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

peer_tiles=$(peer_median_ms vips_tiles)
peer_down=$(peer_median_ms vips_down)
peer_tiles_kb=$(peak_kb "$vips" arrayjoin "${photos[*]}" "$work/tiles.jpg[Q=90]" --across 6)

python3 - "$work/ours.json" "$tiles" "$peer_tiles" "$down" "$peer_down" "$relayout" "$peer_tiles_kb" "$(nproc)" <<'PY'
import json, sys
from benchrow import ratio_row, bound_row
runs = json.load(open(sys.argv[1]))['benchmarks']
tiles, peer_tiles, down, peer_down, relayout = (float(v) for v in sys.argv[2:7])
peer_kb, cores = sys.argv[7], sys.argv[8]
def figure(name, key):
    return max((b[key] for b in runs if b['name'].split('/')[0] == name and key in b), default=0)
print(f"Combine beside vips, {cores} cores, ms (medians)")
print(f"  36 x 12 MP as 6 columns, 24000 x 18000, JPEG 90   ours {tiles:8.0f}   vips {peer_tiles:8.0f}   ours/peer {tiles / peer_tiles:5.2f}  target <= 1.0")
print(f"  20 x 12 MP downwards at 2048 wide, JPEG 90        ours {down:8.0f}   vips {peer_down:8.0f}   ours/peer {down / peer_down:5.2f}  target <= 1.0")
print(f"  relayout of 200 rows after a margin change        ours {relayout:8.3f}   target < 5")
print(f"  peak memory growth, tiles: ours {figure('BM_CombineTiles36', 'peakMB'):.0f} MB (bound {figure('BM_CombineTiles36', 'boundMB'):.0f} MB), vips {int(peer_kb) / 1024:.0f} MB")
print(f"  peak memory growth, downwards: ours {figure('BM_CombineDown20', 'peakMB'):.0f} MB (bound {figure('BM_CombineDown20', 'boundMB'):.0f} MB)")
ratio_row("36 x 12 MP as 6 columns, 24000 x 18000, JPEG 90", tiles, peer_tiles, "vips")
ratio_row("20 x 12 MP downwards at 2048 wide, JPEG 90", down, peer_down, "vips")
bound_row("relayout of 200 rows after a margin change", relayout, "ms", 5)
bound_row("peak memory growth, tiles", figure('BM_CombineTiles36', 'peakMB'), "MB", figure('BM_CombineTiles36', 'boundMB'))
bound_row("peak memory growth, downwards", figure('BM_CombineDown20', 'peakMB'), "MB", figure('BM_CombineDown20', 'boundMB'))
PY
