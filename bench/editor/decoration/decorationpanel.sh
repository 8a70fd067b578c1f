#!/usr/bin/env bash
# The decoration panel on a 6000 x 4000 photo (bench_decorationpanel): its opening
# until the working item is painted, and its "Scale" step to 930 x 620 (a 1280 x 860
# screen less the tabs' column) against vips resize from a .v file in memory to the
# same size on the same threads (LV_BENCH_THREADS, by default all cores;
# VIPS_CONCURRENCY the same). Ratio ours / peer: at or below 1.0 we are as fast or
# faster; the vips figure is a program run (start, load and write included). Then
# Merge of rounded corners, a stroke and a shadow at 24 MP (target under 2 s) with
# its peak memory (target at most photo + result + two shadow-sized images).
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_decorationpanel vips libvips-tools
threads=${LV_BENCH_THREADS:-$(nproc)}
threads=$(( threads > 16 ? 16 : threads ))
export LV_BENCH_THREADS=$threads
peer_shm
read -r width height < <("$build/bench/bench_decorationpanel" --dump "$shm/photo.bgra")

ours_run bench_decorationpanel
open=$(ours_ms BM_OpenPanel)
scale=$(ours_ms BM_ScaleStep)
merge=$(ours_ms BM_Merge)
memory=$(ours_peak BM_Merge)

vips rawload "$shm/photo.bgra" "$shm/photo.v" "$width" "$height" 4
rm -f "$shm/photo.bgra"
export VIPS_CONCURRENCY=$threads
vips_scale=$(peer_median_ms vips resize "$shm/photo.v" "$shm/small.v" 0.155)
rm -f "$shm/photo.v" "$shm/small.v"

python3 - "$threads" "$memory" <<PY
import sys
from benchrow import ratio_row, bound_row
threads = sys.argv[1]
peak, photo = (float(x) for x in sys.argv[2].split())
print(f"6000 x 4000 to 930 x 620, {threads} threads")
def row(name, ours, peer_name, peer):
    print(f"{name:<30}{ours:9.1f} ms   {peer_name:<34}{peer:9.1f} ms   ours / peer = {ours / peer:5.2f}")
    ratio_row(name, ours, peer, peer_name)
row("Scale step", $scale, "vips resize 0.155 (program)", $vips_scale)
print(f"opening until painted: {$open:.1f} ms")
print(f"Merge, round + stroke + shadow, 24 MP: {$merge:.1f} ms (target: under 2000 ms)")
bound_row("Merge, round + stroke + shadow, 24 MP", $merge, "ms", 2000)
print(f"Merge peak: {peak:.1f} MB above the process before it; the photo is {photo:.1f} MB")
PY
