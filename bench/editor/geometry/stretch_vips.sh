#!/usr/bin/env bash
# The stretch worker against vips on the generated 6000 x 4000 photo: Apply with the
# band at the thirds (rows 1333 to 2665, columns 2000 to 3998), vertical 150 and
# horizontal 70, against the nine vips extract_area, the resize of the five band
# patches and one arrayjoin of the nine, as one pipeline over .v files in memory;
# then a preview on a 2160 x 1440 working copy (target below 60 ms) and the peak
# memory of Apply (target: at most photo + result). Ratios are ours / peer: below
# 1.0 we are faster. The peer figure is a series of vips program runs (process
# starts included); without pyvips or the libvips headers here, one process is not
# available.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_stretch vips libvips-tools
peer_shm
read -r width height < <("$build/bench/bench_stretch" --dump "$shm/image.bgra")

ours_run bench_stretch
apply=$(ours_ms BM_ApplyStretch)
preview=$(ours_ms BM_PreviewStretch)
read -r peak photo result < <(python3 - "$work/ours.json" <<'PY'
import json, sys
for b in json.load(open(sys.argv[1]))['benchmarks']:
    if b['name'].startswith('BM_PeakApplyStretch') and b.get('aggregate_name') == 'median':
        print('%.1f %.1f %.1f' % (b['peak_mb_above_source'], b['image_mb'], b['result_mb']))
        break
PY
)

vips rawload "$shm/image.bgra" "$shm/image.v" "$width" "$height" 4
rm -f "$shm/image.bgra"
# The same edges as the worker: x1 = 2000, x2 = 3998, y1 = 1333, y2 = 2665.
xs=(0 2000 3999 "$width")
ys=(0 1333 2666 "$height")
peer_run() {
  local parts=()
  for j in 0 1 2; do
    for i in 0 1 2; do
      local w=$(( xs[i + 1] - xs[i] )) h=$(( ys[j + 1] - ys[j] )) out="$shm/p$j$i.v"
      vips extract_area "$shm/image.v" "$out" "${xs[i]}" "${ys[j]}" "$w" "$h"
      local hs=1 vs=1
      [ "$i" = 1 ] && hs=0.7
      [ "$j" = 1 ] && vs=1.5
      if [ "$hs" != 1 ] || [ "$vs" != 1 ]; then
        vips resize "$out" "$shm/r$j$i.v" "$hs" --vscale "$vs"
        out="$shm/r$j$i.v"
      fi
      parts+=("$out")
    done
  done
  vips arrayjoin "${parts[*]}" "$shm/out.v" --across 3
}
peer=$(peer_median_ms peer_run)
rm -f "$shm"/*.v

python3 - "$width" "$height" "$apply" "$peer" "$preview" "$peak" "$photo" "$result" <<'PY'
import sys
from benchrow import ratio_row, bound_row
width, height = sys.argv[1:3]
apply, peer, preview, peak, photo, result = (float(x) for x in sys.argv[3:9])
print(f"{width} x {height}, band at the thirds, vertical 150, horizontal 70")
print(f"{'Apply':<30}{apply:9.1f} ms   {'vips extract/resize/arrayjoin':<32}{peer:9.1f} ms"
      f"   ours / peer = {apply / peer:5.2f}   (target <= 1.0)")
print(f"{'preview on 2160 x 1440':<30}{preview:9.1f} ms   (target < 60 ms)")
print(f"{'peak memory of Apply':<30}{photo + peak:9.1f} MB   photo {photo:.1f} + result {result:.1f}"
      f" = {photo + result:.1f} MB   {'within' if peak <= result else 'ABOVE'}")
ratio_row("Apply", apply, peer, "vips extract/resize/arrayjoin")
bound_row("preview on 2160 x 1440", preview, "ms", 60)
bound_row("peak memory of Apply, with the photo", photo + peak, "MB", photo + result)
PY
