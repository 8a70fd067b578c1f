#!/usr/bin/env bash
# The global tone-mapping operators through the tone-mapping worker end to end
# (statistics of the photo, the operator on the identity lookup image, the table
# applied to the photo) at their table defaults, amount 100, every side on our
# thread count (OMP_NUM_THREADS, cv2.setNumThreads):
# - "reinhard05" against pfstmo_reinhard05 and cv2.createTonemapReinhard(0.6, 0,
#   0.9, 0.1), "reinhard02" against pfstmo_reinhard02, "pattanaik00" against
#   pfstmo_pattanaik00, "mai" against pfstmo_mai11, each pfstmo operator at our
#   defaults where it has the option, timed as pfsinppm | operator | pfsoutppm
#   minus the same pipe without the operator;
# - "ashikhmin" (no peer in Debian), simple and full, against 50 ms beyond the
#   lookup-table pass, on the whole generated 6000 x 4000 photo (the bound's size);
# - the SSIM of our result against each peer's (reported, no target).
# Our operator times are bench_tonemapworker's. Ratios are ours / peer: below 1.0
# we are faster. The operators are compared with their peers on the 2000 x 1500
# top left cut of the photo, so that the peers' runs (five after a warm-up, about
# 5 s each on the whole photo at two threads) keep the script within three
# minutes; LV_BENCH_CUT=6000x4000 compares them on the whole photo.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
peer_require bench_globaloperators pfstmo_reinhard05 pfstmo
peer_require bench_tonemapworker pfsinppm pfstools
peer_opencv_threads
export OMP_NUM_THREADS=$threads
export LV_BENCH_CUT=${LV_BENCH_CUT:-2000x1500}
read -r width height < <("$build/bench/bench_globaloperators" --dump "$work")

ours_run bench_tonemapworker '--benchmark_filter=BM_TonemapWorker_(reinhard05|reinhard02|pattanaik00|mai)/real_time$'
declare -A ours
for id in reinhard05 reinhard02 pattanaik00 mai; do
  ours[$id]=$(ours_ms "BM_TonemapWorker_$id")
done
LV_BENCH_CUT=6000x4000 ours_run bench_globaloperators
simple=$(ours_ms BM_GlobalAshikhminSimple)
full=$(ours_ms BM_GlobalAshikhminFull)
lut=$(ours_ms BM_GlobalLutPass)

declare -A tool=(
  [reinhard05]="pfstmo_reinhard05 --brightness 2.4 --chromatic 0.1 --light 0.9"
  [reinhard02]="pfstmo_reinhard02 --key 0.9 --phi 33"
  [pattanaik00]="pfstmo_pattanaik00 --mul 50 --cone 0.25 --rod 0.3"
  [mai]="pfstmo_mai11"
)
# The pfs tools run in $work on short names: pfstmo_mai11 overflows a buffer on
# the long path of a temporary folder.
pipe_only() { (cd "$work" && pfsinppm photo.ppm | pfsoutppm pipe.ppm); }
pipe=$(peer_median_ms pipe_only)
rows=()
for id in reinhard05 reinhard02 pattanaik00 mai; do
  # shellcheck disable=SC2086
  with_operator() { (cd "$work" && pfsinppm photo.ppm | ${tool[$id]} | pfsoutppm "peer_$id.ppm"); }
  rows+=("$id ${ours[$id]} $(peer_median_ms with_operator) ${tool[$id]%% *}")
done

read -r cv ssim_cv < <("$py" - "$work" "$threads" "$here/../kernels" "$here" <<'PY'
import os, sys
import cv2
import numpy as np
folder, threads = sys.argv[1], int(sys.argv[2])
sys.path[:0] = [sys.argv[3], sys.argv[4]]
from opencv_peer import median_ms
from tonemap_ssim import ssim
cv2.setNumThreads(threads)
photo = cv2.imread(os.path.join(folder, 'photo.ppm')).astype(np.float32) / 255.0
tonemap = cv2.createTonemapReinhard(0.6, 0.0, 0.9, 0.1)
out = tonemap.process(photo)
t = median_ms(lambda: tonemap.process(photo), runs=3)
peer = np.clip(np.nan_to_num(out) * 255.0, 0, 255).astype(np.uint8)
print(t, ssim(cv2.imread(os.path.join(folder, 'reinhard05.ppm')), peer))
PY
)

ssims=$("$py" - "$work" "$here" <<'PY'
import os, sys
import cv2
sys.path.insert(0, sys.argv[2])
from tonemap_ssim import ssim
folder = sys.argv[1]
def of(i):
    peer = cv2.imread(os.path.join(folder, 'peer_' + i + '.ppm'))
    return 'none' if peer is None else f"{ssim(cv2.imread(os.path.join(folder, i + '.ppm')), peer):.4f}"
print(' '.join(of(i) for i in ('reinhard05', 'reinhard02', 'pattanaik00', 'mai')))
PY
)

"$py" - "$threads" "$width" "$height" "$pipe" "$cv" "$ssim_cv" "$simple" "$full" "$lut" "$ssims" "${rows[@]}" <<'PY'
import sys
from benchrow import bound_row, ratio_row
threads, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
pipe, cv, ssim_cv, simple, full, lut = map(float, sys.argv[4:10])
ssims = sys.argv[10].split()
print(f"{width} x {height}, {threads} threads, table defaults, amount 100; pfs pipe alone {pipe:.1f} ms")
for row, s in zip(sys.argv[11:], ssims):
    op, ours, peer, name = row.split()
    ours, peer = float(ours), max(float(peer) - pipe, 0.001)
    if s == 'none':
        # The peer's pipe gave no image: its time is that of a failure.
        print(f"{op:12} ours {ours:9.1f} ms   {name} failed on the photo: no ratio")
        continue
    print(f"{op:12} ours {ours:9.1f} ms   {name} {peer:9.1f} ms (pipe taken off)   SSIM {s}")
    ratio_row(f'{op} vs {name}', ours, peer, f'{name} in the pfsinppm | pfsoutppm pipe, minus the pipe')
    if op == 'reinhard05':
        print(f"{op:12} ours {ours:9.1f} ms   cv2.createTonemapReinhard {cv:9.1f} ms   SSIM {float(ssim_cv):.4f}")
        ratio_row(f'{op} vs cv2.createTonemapReinhard', ours, cv, 'cv2.createTonemapReinhard(0.6, 0, 0.9, 0.1)')
for form, t in (('simple', simple), ('full', full)):
    print(f"ashikhmin {form:6} {t:9.1f} ms, {t - lut:.1f} ms beyond the lookup-table pass ({lut:.1f} ms; at most 50 ms)")
    bound_row(f'ashikhmin {form} beyond the table pass', t - lut, 'ms', 50)
PY
