#!/usr/bin/env bash
# The tone-mapping worker against pfstmo, every side on our thread count
# (OMP_NUM_THREADS, cv2.setNumThreads):
# - each operator built into the engine at its table defaults (amount 100, the
#   cache emptied before each run) against the same pfstmo operator reading the
#   photo converted once to in.pfs and writing out.pfs, and the "TonemapAmount"
#   blend against cv2.addWeighted of the two 8-bit images, on the 2000 x 1500 top
#   left cut of the generated 6000 x 4000 photo;
# - on the whole photo, the bounds of our own: "laplacian", which pfstmo lacks,
#   against 3 s; a change of the amount alone on a cache hit against 60 ms; the
#   peak memory of a "drago" run above the photo against the result, the two Hald
#   images with the operator's planes of their size and the table.
# Ratios are ours / peer: below 1.0 we are faster. The operators are those of
# LV_BENCH_OPERATORS ("all", or ids with spaces or commas between), by default
# every one but "mantiuk06" and "ferradans11", which contrastoperators_peers.sh
# times against the same pfstmo tools; LV_BENCH_CUT (6000x4000 for the
# whole photo) sizes the compared photo. The defaults keep the script within three
# minutes, the full set (LV_BENCH_OPERATORS=all LV_BENCH_CUT=6000x4000)
# takes tens of minutes on pfstmo's side.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
peer_require bench_tonemapworker pfstmo_drago03 pfstmo
peer_require bench_tonemapworker pfsin pfstools
peer_opencv_threads
export OMP_NUM_THREADS=$threads
export LV_BENCH_CUT=${LV_BENCH_CUT:-2000x1500}
read -r width height built < <("$build/bench/bench_tonemapworker" --dump "$work")
# Read by its bare name: pfstmo_mai11 and pfstmo_durand02 overflow a buffer of
# their progress line (and abort) on the long path of a temporary folder.
(cd "$work" && pfsin photo.ppm > in.pfs)

declare -A pfstmo=(
  [drago]=pfstmo_drago03 [reinhard05]=pfstmo_reinhard05 [reinhard02]=pfstmo_reinhard02
  [ashikhmin]=pfstmo_ashikhmin02 [pattanaik00]=pfstmo_pattanaik00 [mai]=pfstmo_mai11
  [durand]=pfstmo_durand02 [fattal02]=pfstmo_fattal02 [ferradans11]=pfstmo_ferradans11
  [mantiuk06]=pfstmo_mantiuk06
)
wanted=" ${LV_BENCH_OPERATORS:-} "
wanted=${wanted//,/ }
compared=() bounded=()
for id in ${built//,/ }; do
  if [ -z "${LV_BENCH_OPERATORS:-}" ]; then
    case $id in mantiuk06 | ferradans11) continue ;; esac
  elif [ "${LV_BENCH_OPERATORS}" != all ] && [[ $wanted != *" $id "* ]]; then
    continue
  fi
  if [ -n "${pfstmo[$id]:-}" ]; then compared+=("$id"); else bounded+=("$id"); fi
done

ours_run bench_tonemapworker \
  "--benchmark_filter=^(BM_TonemapWorker_($(IFS='|'; echo "${compared[*]:-none}"))|BM_TonemapAmountBlend)/"
rows=() failed=()
for id in "${compared[@]}"; do
  op=${pfstmo[$id]}
  peer_one() { "$op" < "$work/in.pfs" > "$work/out.pfs"; }
  # A peer that is not installed (Debian's pfstmo has no pfstmo_ashikhmin02) or
  # that fails has no time to compare with.
  if ! command -v "$op" >/dev/null; then
    echo "$id: $op is not installed, no row"
    continue
  fi
  if ! peer_one 2>/dev/null; then
    failed+=("$op")
    continue
  fi
  rows+=("$id $(ours_ms "BM_TonemapWorker_$id") $(peer_median_ms peer_one) $op")
done
blend=$(ours_ms BM_TonemapAmountBlend)

# The bounds of our own hold for the whole photo.
(
  export LV_BENCH_CUT=6000x4000
  ours_run bench_tonemapworker \
    "--benchmark_filter=^(BM_TonemapWorker_($(IFS='|'; echo "${bounded[*]:-none}"))|BM_TonemapAmountOnHit|BM_TonemapWorkerPeak)/"
)
for id in "${bounded[@]}"; do
  rows+=("$id $(ours_ms "BM_TonemapWorker_$id") 0 -")
done
hit=$(ours_ms BM_TonemapAmountOnHit)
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
print(f"{width} x {height} against pfstmo, the bounds on 6000 x 4000, {threads} threads, table defaults, amount 100")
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
if [ ${#failed[@]} -gt 0 ]; then
  echo "tonemapworker_pfstmo.sh: ${failed[*]} failed on in.pfs" >&2
  exit 1
fi
