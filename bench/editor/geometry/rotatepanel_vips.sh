#!/usr/bin/env bash
# The rotate panel against vips on the generated 6000 x 4000 photo, at one thread
# count for both (LV_BENCH_THREADS, by default all cores, at most 16;
# VIPS_CONCURRENCY the same): from showPanel to the first shown preview (the
# working copy for a 2560 x 1440 screen, 2160 x 1440, then a turn by 10 degrees)
# against vipsthumbnail to the same size followed by vips rotate of that copy by 10
# degrees; then each later preview on the copy (target below 50 ms) and the peak
# memory while the panel opens beside the photo, its copy and a preview (target:
# at most photo + copy + two previews). Ratios are ours / peer: below 1.0 we are
# faster. The vips figures are program runs (process start, load of its own .v file
# in memory and write included).
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_rotatepanel vipsthumbnail libvips-tools
command -v vips >/dev/null || { echo "$(basename "$0"): vips missing (package libvips-tools)"; exit 1; }
threads=${LV_BENCH_THREADS:-$(nproc)}
threads=$(( threads > 16 ? 16 : threads ))
export LV_BENCH_THREADS=$threads
peer_shm
read -r width height < <("$build/bench/bench_rotatepanel" --dump "$shm/image.bgra")

ours_run bench_rotatepanel
first=$(ours_ms BM_ShowToFirstPreview)
later=$(ours_ms BM_LaterPreview)
read -r copy_w copy_h memory < <(python3 - "$work/ours.json" <<'PY'
import json, sys
copy = peak = None
for b in json.load(open(sys.argv[1]))['benchmarks']:
    if b.get('aggregate_name') != 'median':
        continue
    if b['name'].startswith('BM_ShowToFirstPreview'):
        copy = (int(b['copy_width']), int(b['copy_height']))
    if b['name'].startswith('BM_PeakShowPanel'):
        peak = '%.1f,%.1f,%.1f,%.1f' % (b['peak_mb_above_source'], b['image_mb'], b['copy_mb'], b['preview_mb'])
print(copy[0], copy[1], peak)
PY
)

vips rawload "$shm/image.bgra" "$shm/image.v" "$width" "$height" 4
rm -f "$shm/image.bgra"
export VIPS_CONCURRENCY=$threads
peer_run() {
  vipsthumbnail "$shm/image.v" --size "${copy_w}x${copy_h}" -o "$shm/copy.v"
  vips rotate "$shm/copy.v" "$shm/turned.v" 10
}
peer=$(peer_median_ms peer_run)
rm -f "$shm/image.v" "$shm/copy.v" "$shm/turned.v"

python3 - "$threads" "$width" "$height" "$copy_w" "$copy_h" "$first" "$peer" "$later" "$memory" <<'PY'
import sys
from benchrow import ratio_row, bound_row
threads, width, height, copy_w, copy_h = sys.argv[1:6]
first, peer, later = (float(x) for x in sys.argv[6:9])
peak, photo, copy, preview = (float(x) for x in sys.argv[9].split(','))
print(f"{width} x {height}, working copy {copy_w} x {copy_h}, {threads} threads")
print(f"{'showPanel to first preview':<34}{first:9.1f} ms   {'vipsthumbnail + vips rotate 10':<34}{peer:9.1f} ms"
      f"   ours / peer = {first / peer:5.2f}   (target <= 1.0)")
print(f"{'later preview on the copy':<34}{later:9.1f} ms   (target < 50 ms)")
# The photo is held before the panel opens; what opening adds may be the copy and
# two previews.
limit = copy + 2 * preview
print(f"{'peak memory opening the panel':<34}{photo + peak:9.1f} MB   photo {photo:.1f} + copy {copy:.1f} + two previews "
      f"{2 * preview:.1f} = {photo + limit:.1f} MB   {'within' if peak <= limit else 'ABOVE'}")
ratio_row("showPanel to first preview", first, peer, "vipsthumbnail + vips rotate 10")
bound_row("later preview on the copy", later, "ms", 50)
bound_row("peak memory opening the panel, with the photo", photo + peak, "MB", photo + limit)
PY
