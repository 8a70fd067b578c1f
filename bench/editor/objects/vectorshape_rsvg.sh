#!/usr/bin/env bash
# Vector figures at photo size: bench_vectorshape reads each figure file it writes
# (a ring of arcs, a spiral of curves, a compound of two pieces) and fills it with a
# duo gradient into a 6000 x 4000 canvas on one thread; rsvg-convert (librsvg2-bin)
# renders the same files with their gradient fill at that size, also on one thread.
# The peer's time includes writing its PNG file (it cannot render without encoding),
# ours stops at the filled canvas. For the compound the peer draws one SVG holding
# both pieces side by side (it does not read ".csvg"). Ratio ours / peer: at or below
# 1.0 we are as fast or faster. Then the time to read each figure (target: under
# 1 ms) and the peak memory of a drawing beside one canvas (target: one canvas).
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_vectorshape rsvg-convert librsvg2-bin

figures=$work/figures
"$build/bench/bench_vectorshape" --write-figures "$figures"
ours_run bench_vectorshape

for pair in Arcs:arcs.svg Curves:curves.svg Compound:braces.svg; do
  name=${pair%%:*}
  file=${pair#*:}
  ours=$(ours_ms "BM_Draw$name")
  parse=$(ours_ms "BM_Parse$name")
  peak=$(python3 - "$work/ours.json" "BM_Draw$name" <<'PY'
import json, sys
for b in json.load(open(sys.argv[1]))['benchmarks']:
    if b['name'].startswith(sys.argv[2]) and b.get('aggregate_name') == 'median':
        print('%.1f %.1f' % (b['peak_mb_above_source'], b['canvas_mb']))
        break
PY
)
  peer=$(peer_median_ms rsvg-convert -w 6000 -h 4000 -o "$work/peer.png" "$figures/$file")
  python3 - "$name" "$ours" "$peer" "$parse" "$peak" <<'PY'
import sys
name, ours, peer, parse = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
peak, canvas = (float(x) for x in sys.argv[5].split())
print(f"{name:9s} draw 6000 x 4000: ours {ours:8.2f} ms   rsvg-convert (with PNG) {peer:8.2f} ms   ours / peer = {ours / peer:5.2f}")
print(f"{'':9s} read figure: {parse / 1000:6.3f} ms (target under 1 ms); peak {peak:.1f} MB beside one canvas of {canvas:.1f} MB")
from benchrow import ratio_row, bound_row
ratio_row(f"{name}, draw 6000 x 4000", ours, peer, "rsvg-convert (with PNG)")
bound_row(f"{name}, read figure", parse / 1000, "ms", 1)
PY
done
