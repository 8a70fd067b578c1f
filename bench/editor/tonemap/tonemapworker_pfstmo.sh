#!/usr/bin/env bash
# The tone-mapping worker on the generated 6000 x 4000 photo, every side on our
# thread count (OMP_NUM_THREADS, cv2.setNumThreads): each operator built into the
# engine at its table defaults (amount 100, the cache emptied before each run)
# against the same pfstmo operator reading the photo converted once to in.pfs and
# writing out.pfs; "laplacian", which pfstmo lacks, against 3 s; a change of the
# amount alone on a cache hit against 60 ms; the "TonemapAmount" blend against
# cv2.addWeighted of the two 8-bit images; the peak memory of a "drago" run above
# the photo against the result, the two Hald images with the operator's planes
# of their size and the table. Ratios are
# ours / peer: below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
peer_require bench_tonemapworker pfstmo_drago03 pfstmo
peer_require bench_tonemapworker pfsin pfstools
peer_opencv_threads
export OMP_NUM_THREADS=$threads
read -r width height built < <("$build/bench/bench_tonemapworker" --dump "$work")
pfsin "$work/photo.ppm" > "$work/in.pfs"

ours_run bench_tonemapworker
declare -A pfstmo=(
  [drago]=pfstmo_drago03 [reinhard05]=pfstmo_reinhard05 [reinhard02]=pfstmo_reinhard02
  [ashikhmin]=pfstmo_ashikhmin02 [pattanaik00]=pfstmo_pattanaik00 [mai]=pfstmo_mai11
  [durand]=pfstmo_durand02 [fattal02]=pfstmo_fattal02 [ferradans11]=pfstmo_ferradans11
  [mantiuk06]=pfstmo_mantiuk06
)
rows=()
for id in ${built//,/ }; do
  ours=$(ours_ms "BM_TonemapWorker_$id")
  if [ -n "${pfstmo[$id]:-}" ]; then
    op=${pfstmo[$id]}
    peer_one() { "$op" < "$work/in.pfs" > "$work/out.pfs"; }
    rows+=("$id $ours $(peer_median_ms peer_one) $op")
  else
    rows+=("$id $ours 0 -")
  fi
done
hit=$(ours_ms BM_TonemapAmountOnHit)
blend=$(ours_ms BM_TonemapAmountBlend)
read -r peak image < <(ours_peak BM_TonemapWorkerPeak)
read -r bound plane < <(python3 - "$work/ours.json" <<'PY'
import json, sys
b = [b for b in json.load(open(sys.argv[1]))['benchmarks']
     if b['name'].startswith('BM_TonemapWorkerPeak') and b.get('aggregate_name') == 'median'][0]
print(b['bound_mb'], b['stats_plane_mb'])
PY
)

cv=$("$py" - "$work" "$width" "$height" "$threads" "$here/../kernels" <<'PY'
import os, sys
import cv2
import numpy as np
folder, width, height, threads = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
sys.path.insert(0, sys.argv[5])
from opencv_peer import median_ms
cv2.setNumThreads(threads)
photo = np.fromfile(os.path.join(folder, 'photo.bgra'), dtype=np.uint8).reshape(height, width, 4)
result = np.fromfile(os.path.join(folder, 'result.bgra'), dtype=np.uint8).reshape(height, width, 4)
out = np.empty_like(photo)
print(median_ms(lambda: cv2.addWeighted(photo, 0.7, result, 0.3, 0.0, dst=out)))
PY
)

"$py" - "$threads" "$width" "$height" "$hit" "$blend" "$cv" "$peak" "$bound" "$plane" "${rows[@]}" <<'PY'
import sys
from benchrow import bound_row, ratio_row
threads, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
hit, blend, cv, peak, bound, plane = map(float, sys.argv[4:10])
print(f"{width} x {height}, {threads} threads, table defaults, amount 100")
for row in sys.argv[10:]:
    op, ours, peer, name = row.split()
    ours, peer = float(ours), float(peer)
    if name == '-':
        print(f"{op:12} {ours:9.1f} ms (no pfstmo operator; at most 3000 ms)")
        bound_row(f'{op} through the worker', ours, 'ms', 3000)
    else:
        print(f"{op:12} {ours:9.1f} ms   {name} on in.pfs {peer:9.1f} ms")
        ratio_row(f'{op} vs {name}', ours, peer, f'{name} in.pfs to out.pfs')
print(f"amount-only change on a cache hit {hit:.1f} ms (at most 60 ms)")
bound_row('amount change on a cache hit', hit, 'ms', 60)
print(f"TonemapAmount blend {blend:.1f} ms   cv2.addWeighted {cv:.1f} ms")
ratio_row('TonemapAmount vs cv2.addWeighted', blend, cv, 'cv2.addWeighted of the two 8-bit images')
print(f"drago peak above the photo {peak:.1f} MB (result, Hald images and their planes, table: {bound:.1f} MB;"
      f" its statistics pass holds a {plane:.1f} MB gray plane of the photo)")
bound_row('drago worker peak memory', peak, 'MB', bound)
PY
