#!/usr/bin/env bash
# The local tone-mapping operators through the tone-mapping worker on the
# tone-mapping benchmarks' photo at their table defaults, amount 100, every side on
# our thread count (OMP_NUM_THREADS for pfstmo):
# - "durand" against pfstmo_durand02 with our spatial sigma ("sigmar" 0.2), range
#   sigma ("sigmas" 2) and base contrast (5);
# - "fattal02" against pfstmo_fattal02 with our alpha, beta, saturation, noise
#   and detail level (the peer's gamma acts on its output, not on its input as
#   ours does, and stays at its default);
# each peer timed as pfsinppm | operator | pfsoutppm minus the same pipe without
# the operator; the Poisson solve's share of our "fattal02"; the SSIM of our
# result against each peer's (reported, no target); the peak memory of
# "fattal02" against fourteen float planes of the photo. Ratios are ours / peer:
# below 1.0 we are faster. The operators are compared on the 2000 x 1500 top left
# cut of the generated 6000 x 4000 photo, so that the two pfstmo peers (about 15 s
# a run each on the whole photo at two threads) keep the script within three
# minutes; LV_BENCH_CUT=6000x4000 compares them on the whole photo. The peak
# memory, a bound of our own, is measured on the whole photo.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
peer_require bench_localoperators pfstmo_durand02 pfstmo
peer_require bench_localoperators pfsinppm pfstools
peer_opencv_threads
export OMP_NUM_THREADS=$threads
export LV_BENCH_CUT=${LV_BENCH_CUT:-2000x1500}
read -r width height < <("$build/bench/bench_localoperators" --dump "$work")

ours_run bench_localoperators '--benchmark_filter=BM_Local(Durand|Fattal|FattalSolve)/real_time$'
durand=$(ours_ms BM_LocalDurand)
fattal=$(ours_ms BM_LocalFattal)
solve=$(ours_ms BM_LocalFattalSolve)
ours_repetitions=1
LV_BENCH_CUT=6000x4000 ours_run bench_localoperators '--benchmark_filter=BM_LocalFattalPeak'
read -r peak _ < <(ours_peak BM_LocalFattalPeak)
bound=$("$py" -c "import json,sys; b=[x for x in json.load(open('$work/ours.json'))['benchmarks'] if x['name'].startswith('BM_LocalFattalPeak')]; print(b[0]['bound_mb'])")

declare -A tool=(
  [durand]="pfstmo_durand02 --sigma-s 0.2 --sigma-r 2 --base-contrast 5"
  [fattal02]="pfstmo_fattal02 --alpha 0.5 --beta 0.9 --saturation 0.8 --noise 0.3 --detail-level 3"
)
pipe_only() { (cd "$work" && pfsinppm photo.ppm | pfsoutppm pipe.ppm); }
pipe=$(peer_median_ms pipe_only)
rows=()
for id in durand fattal02; do
  # shellcheck disable=SC2086
  with_operator() { (cd "$work" && pfsinppm photo.ppm | ${tool[$id]} | pfsoutppm "peer_$id.ppm"); }
  ours=$durand
  [ "$id" = fattal02 ] && ours=$fattal
  rows+=("$id $ours $(peer_median_ms with_operator) ${tool[$id]%% *}")
done

ssims=$("$py" - "$work" "$here" <<'PY'
import os, sys
import cv2
sys.path.insert(0, sys.argv[2])
from tonemap_ssim import ssim
folder = sys.argv[1]
def of(i):
    peer = cv2.imread(os.path.join(folder, 'peer_' + i + '.ppm'))
    return 'none' if peer is None else f"{ssim(cv2.imread(os.path.join(folder, i + '.ppm')), peer):.4f}"
print(' '.join(of(i) for i in ('durand', 'fattal02')))
PY
)

"$py" - "$threads" "$width" "$height" "$pipe" "$solve" "$fattal" "$peak" "$bound" "$ssims" "${rows[@]}" <<'PY'
import sys
from benchrow import bound_row, ratio_row
threads, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
pipe, solve, fattal, peak, bound = map(float, sys.argv[4:9])
ssims = sys.argv[9].split()
print(f"{width} x {height}, {threads} threads, table defaults, amount 100; pfs pipe alone {pipe:.1f} ms")
for row, s in zip(sys.argv[10:], ssims):
    op, ours, peer, name = row.split()
    ours, peer = float(ours), max(float(peer) - pipe, 0.001)
    if s == 'none':
        print(f"{op:9} ours {ours:9.1f} ms   {name} failed on the photo: no ratio")
        continue
    print(f"{op:9} ours {ours:9.1f} ms   {name} {peer:9.1f} ms (pipe taken off)   SSIM {s}")
    ratio_row(f'{op} vs {name}', ours, peer, f'{name} in the pfsinppm | pfsoutppm pipe, minus the pipe')
print(f"fattal02 Poisson solve {solve:.1f} ms of {fattal:.1f} ms ({100.0 * solve / fattal:.0f} %)")
print(f"fattal02 peak {peak:.0f} MB above the photo, fourteen float planes {bound:.0f} MB")
bound_row('fattal02 peak memory above the photo', peak, 'MB', bound)
PY
