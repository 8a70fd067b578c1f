#!/usr/bin/env bash
# The scissor cut against vips on the generated 6000 x 4000 photo: the band of rows
# 1333 to 2667 taken out with straight edges, against vips cropping the rows before
# and after the band and joining the two (extract_area twice, one arrayjoin) as one
# pipeline over .v files in memory (target: ours / peer at most 1.0); the same band
# with the zigzag edge and a gap of 10 %; the peak memory of the shaped cut (target:
# at most photo + result + the shape picture); and the warp panel's committed drag
# to its preview on a 2560 x 1440 copy (target below 100 ms). Ratios are ours /
# peer: below 1.0 we are faster. The peer figure is a series of vips program runs
# (process starts included); without pyvips or the libvips headers here, one
# process is not available.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_cut vips libvips-tools
peer_shm
read -r width height < <("$build/bench/bench_cut" --dump "$shm/image.bgra")

ours_run bench_cut
straight=$(ours_ms BM_StraightCut24)
shaped=$(ours_ms BM_ShapedCut24)
warp=$(ours_ms BM_WarpCommitToPreview1440)
read -r peak photo result shape < <(python3 - "$work/ours.json" <<'PY'
import json, sys
for b in json.load(open(sys.argv[1]))['benchmarks']:
    if b['name'].startswith('BM_PeakShapedCut24') and b.get('aggregate_name') == 'median':
        print('%.1f %.1f %.1f %.1f' % (b['peak_mb_above_source'], b['image_mb'], b['result_mb'], b['shape_mb']))
        break
PY
)

vips rawload "$shm/image.bgra" "$shm/image.v" "$width" "$height" 4
rm -f "$shm/image.bgra"
first=1333
last=2667
peer_run() {
  vips extract_area "$shm/image.v" "$shm/top.v" 0 0 "$width" "$first"
  vips extract_area "$shm/image.v" "$shm/bottom.v" 0 "$last" "$width" $(( height - last ))
  vips arrayjoin "$shm/top.v $shm/bottom.v" "$shm/out.v" --across 1
}
peer=$(peer_median_ms peer_run)
rm -f "$shm"/*.v

python3 - "$width" "$height" "$straight" "$peer" "$shaped" "$warp" "$peak" "$photo" "$result" "$shape" <<'PY'
import sys
from benchrow import ratio_row, bound_row
width, height = sys.argv[1:3]
straight, peer, shaped, warp, peak, photo, result, shape = (float(x) for x in sys.argv[3:11])
print(f"{width} x {height}, rows 1333 to 2667 taken out")
print(f"{'straight cut':<30}{straight:9.1f} ms   {'vips extract_area x2 + arrayjoin':<34}{peer:9.1f} ms"
      f"   ours / peer = {straight / peer:5.2f}   (target <= 1.0)")
print(f"{'zigzag edge, gap 10 %':<30}{shaped:9.1f} ms   {'(same peer)':<34}{peer:9.1f} ms"
      f"   ours / peer = {shaped / peer:5.2f}")
print(f"{'peak memory of the shaped cut':<30}{photo + peak:9.1f} MB   photo {photo:.1f} + result {result:.1f}"
      f" + shape {shape:.1f} = {photo + result + shape:.1f} MB"
      f"   {'within' if peak <= result + shape else 'ABOVE'}")
print(f"{'warp commit to preview, 2560 x 1440':<36}{warp:9.1f} ms   (target < 100 ms)")
ratio_row("straight cut", straight, peer, "vips extract_area x2 + arrayjoin")
ratio_row("zigzag edge, gap 10 %", shaped, peer, "vips extract_area x2 + arrayjoin")
bound_row("peak memory of the shaped cut", photo + peak, "MB", photo + result + shape)
bound_row("warp commit to preview, 2560 x 1440", warp, "ms", 100)
PY
