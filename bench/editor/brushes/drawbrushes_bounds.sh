#!/usr/bin/env bash
# The drawing brushes against bounds of their own (no tool paints a brush preview):
# the preview redraw after a slider change under 20 ms for a 300 x 70 preview,
# choosing a tip set (settings read, engine settings, preview) under 30 ms, the
# tip lists of the shipped sets under 150 ms, opening the brush (controls and its
# first entry) under 200 ms, and a live job of 8 segments of the bundle's busiest
# scatter set on the generated 6000 x 4000 photo under 16 ms.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
[ -x "$build/bench/bench_drawbrushes" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
ours_run bench_drawbrushes
preview=$(ours_ms BM_PreviewRedraw)
choose=$(ours_ms BM_ChooseTipSet)
list=$(ours_ms BM_TipList)
open=$(ours_ms BM_OpenBrush)
scatter=$(ours_ms BM_ScatterJob)
echo "load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-28s %8.2f ms (at most 20 ms)\n' "preview redraw" "$preview"
bench_bound "preview redraw, 300 x 70" "$preview" ms 20
printf '%-28s %8.2f ms (at most 30 ms)\n' "choosing a tip set" "$choose"
bench_bound "choosing a tip set" "$choose" ms 30
printf '%-28s %8.2f ms (at most 150 ms)\n' "tip lists of the bundle" "$list"
bench_bound "tip lists of the shipped sets" "$list" ms 150
printf '%-28s %8.2f ms (at most 200 ms)\n' "opening the brush" "$open"
bench_bound "opening the brush" "$open" ms 200
printf '%-28s %8.2f ms (at most 16 ms)\n' "scatter job, busiest set" "$scatter"
bench_bound "live scatter job of the busiest set" "$scatter" ms 16
