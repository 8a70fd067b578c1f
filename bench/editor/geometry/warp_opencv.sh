#!/usr/bin/env bash
# The whole mesh warp with all twelve handles moved (edge lists, field, offsets,
# order map, five splat passes, apply) against cv2.remap, bilinear with a
# transparent border, by the same displacement field (written out by our
# benchmark), on a 2560 x 1440 working copy and on the generated 24-megapixel
# photo, at the same thread count (LV_BENCH_THREADS, by default all cores).
# Targets: 100 ms for the working copy, 1 s for the photo, and a peak memory of
# the engine's buffers and the result above the source. Ratios are ours / peer:
# below 1.0 we are faster. The peer only samples a given map; ours also builds
# the field and splats every pixel forward.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
peer_require bench_warpengine "$py" python3
peer_opencv_threads
peer_shm
declare -A size
while read -r name w h; do
  size[$name]="$w $h"
done < <("$build/bench/bench_warpengine" --field "$shm")

ours_run bench_warpengine
rows=()
for pair in "image1440 BM_Warp1440 100" "image24 BM_Warp24 1000"; do
  read -r name bench target <<<"$pair"
  read -r w h <<<"${size[$name]}"
  ours=$(ours_ms "$bench")
  read -r peak _ < <(ours_peak "$bench")
  buffers=$(python3 - "$work/ours.json" "$bench" <<'PY'
import json, sys
for b in json.load(open(sys.argv[1]))['benchmarks']:
    if b['name'].startswith(sys.argv[2]) and b.get('aggregate_name') == 'median':
        print('%.1f' % b['buffers_mb'])
        break
PY
)
  peer=$("$py" "$here/../kernels/opencv_peer.py" "$shm/$name.bgra" "$w" "$h" "$threads" fieldremap)
  rows+=("$name $w $h $ours $peer $target $peak $buffers")
done

"$py" - "$threads" "${rows[@]}" <<'PY'
import sys
from benchrow import ratio_row, bound_row
print(f"{sys.argv[1]} threads")
for row in sys.argv[2:]:
    name, w, h, ours, peer, target, peak, buffers = row.split()
    ours, peer, peak, buffers = float(ours), float(peer), float(peak), float(buffers)
    print(f"{w} x {h}: mesh warp {ours:8.1f} ms (target {target} ms)   cv2.remap {peer:8.1f} ms   "
          f"ours / peer = {ours / peer:5.2f}   peak {peak:7.1f} MB above the source, "
          f"buffers and result {buffers:7.1f} MB")
    ratio_row(f"mesh warp, {w} x {h}", ours, peer, "cv2.remap of the displacement field")
    bound_row(f"mesh warp, {w} x {h}", ours, "ms", float(target))
    bound_row(f"peak memory of the mesh warp, {w} x {h}", peak, "MB", buffers)
PY
