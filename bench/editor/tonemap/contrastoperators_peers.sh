#!/usr/bin/env bash
# The contrast operators by their ids at their table defaults, amount 100, every
# side on our thread count (OMP_NUM_THREADS for pfstmo, cv2.setNumThreads):
# - "mantiuk06" on the photo against pfstmo_mantiuk06 with our contrast factor
#   (1) and saturation (2), and cv2.createTonemapMantiuk(0.5, 1.0, 2.0).process on
#   the photo as floats;
# - "ferradans11" on the photo's top left cut at half its width and height (at
#   most 2000 x 1500) against pfstmo_ferradans11 with our rho (-2) and alpha (5,
#   the peer's inv_alpha);
# each pfstmo peer timed as pfsinppm | operator | pfsoutppm minus the same pipe
# without the operator; the solver's iterations and the sweeps; the peak memory
# of each beside Ferradans' working set; the SSIM of ours against each peer
# (reported, no target). Ratios are ours / peer: below 1.0 we are faster.
# The photo is the 2000 x 1500 top left cut of the generated 6000 x 4000 photo, so
# that the two pfstmo peers (minutes each on the whole photo) keep the script
# within three minutes; LV_BENCH_CUT=6000x4000 runs the whole photo (and
# Ferradans on its 2000 x 1500 cut) for a full run.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
peer_require bench_contrastoperators pfstmo_mantiuk06 pfstmo
peer_require bench_contrastoperators pfsinppm pfstools
peer_opencv_threads
export OMP_NUM_THREADS=$threads
export LV_BENCH_CUT=${LV_BENCH_CUT:-2000x1500}
read -r width height cutwidth cutheight < <("$build/bench/bench_contrastoperators" --dump "$work")

ours_repetitions=1
ours_run bench_contrastoperators '--benchmark_filter=BM_Contrast'
mantiuk=$(ours_ms BM_ContrastMantiuk)
ferradans=$(ours_ms BM_ContrastFerradans)
counts=$("$py" - "$work/ours.json" <<'PY'
import json, sys
b = {x['name'].split('/')[0]: x for x in json.load(open(sys.argv[1]))['benchmarks']}
print(int(b['BM_ContrastMantiuk'].get('solver_iterations', 0)),
      int(b['BM_ContrastFerradans'].get('sweeps', 0)),
      b['BM_ContrastMantiukPeak']['peak_mb_above_source'], b['BM_ContrastFerradansPeak']['peak_mb_above_source'],
      b['BM_ContrastFerradansPeak']['working_set_mb'])
PY
)

pipe_photo() { (cd "$work" && pfsinppm photo.ppm | pfsoutppm pipe.ppm); }
pipe_cut() { (cd "$work" && pfsinppm cut.ppm | pfsoutppm pipe.ppm); }
pipe=$(peer_median_ms pipe_photo)
pipecut=$(peer_median_ms pipe_cut)
peer_runs=1
with_mantiuk() { (cd "$work" && pfsinppm photo.ppm | pfstmo_mantiuk06 --factor 1 --saturation 2 | pfsoutppm peer_mantiuk06.ppm); }
with_ferradans() { (cd "$work" && pfsinppm cut.ppm | pfstmo_ferradans11 --rho -2 --inv_alpha 5 | pfsoutppm peer_ferradans11.ppm); }
peer_mantiuk=$(peer_median_ms with_mantiuk)
peer_ferradans=$(peer_median_ms with_ferradans)

read -r cv ssims < <("$py" - "$work" "$threads" "$here/../kernels" "$here" <<'PY'
import os, sys
import cv2
import numpy as np
folder, threads = sys.argv[1], int(sys.argv[2])
sys.path[:0] = [sys.argv[3], sys.argv[4]]
from opencv_peer import median_ms
from tonemap_ssim import ssim
cv2.setNumThreads(threads)
photo = cv2.imread(os.path.join(folder, 'photo.ppm')).astype(np.float32) / 255.0
tonemap = cv2.createTonemapMantiuk(0.5, 1.0, 2.0)
out = tonemap.process(photo)
t = median_ms(lambda: tonemap.process(photo), runs=1)
peer = np.clip(np.nan_to_num(out) * 255.0, 0, 255).astype(np.uint8)
def of(i):
    p = cv2.imread(os.path.join(folder, 'peer_' + i + '.ppm'))
    return 'none' if p is None else f"{ssim(cv2.imread(os.path.join(folder, i + '.ppm')), p):.4f}"
print(t, f"{ssim(cv2.imread(os.path.join(folder, 'mantiuk06.ppm')), peer):.4f},{of('mantiuk06')},{of('ferradans11')}")
PY
)

"$py" - "$threads" "$width" "$height" "$cutwidth" "$cutheight" "$pipe" "$pipecut" "$mantiuk" "$ferradans" "$peer_mantiuk" "$peer_ferradans" "$cv" "$ssims" $counts <<'PY'
import sys
from benchrow import bound_row, ratio_row
threads, width, height, cutwidth, cutheight = sys.argv[1], *map(int, sys.argv[2:6])
pipe, pipecut, mantiuk, ferradans, pm, pf, cv = map(float, sys.argv[6:13])
ssim_cv, ssim_m, ssim_f = sys.argv[13].split(',')
iterations, sweeps, peak_m, peak_f, working = int(sys.argv[14]), int(sys.argv[15]), *map(float, sys.argv[16:19])
print(f"{width} x {height} ({threads} threads) and its {cutwidth} x {cutheight} cut, table defaults, amount 100")
pm, pf = max(pm - pipe, 0.001), max(pf - pipecut, 0.001)
print(f"mantiuk06   ours {mantiuk:9.1f} ms ({iterations} solver iterations)   pfstmo_mantiuk06 {pm:9.1f} ms   SSIM {ssim_m}")
ratio_row('mantiuk06 vs pfstmo_mantiuk06', mantiuk, pm, 'pfstmo_mantiuk06 in the pfsinppm | pfsoutppm pipe, minus the pipe')
print(f"mantiuk06   ours {mantiuk:9.1f} ms   cv2.createTonemapMantiuk {cv:9.1f} ms   SSIM {ssim_cv}")
ratio_row('mantiuk06 vs cv2.createTonemapMantiuk', mantiuk, cv, 'cv2.createTonemapMantiuk(0.5, 1.0, 2.0).process')
print(f"ferradans11 ours {ferradans:9.1f} ms ({sweeps} sweeps)   pfstmo_ferradans11 {pf:9.1f} ms   SSIM {ssim_f}")
ratio_row('ferradans11 vs pfstmo_ferradans11', ferradans, pf, 'pfstmo_ferradans11 in the pfsinppm | pfsoutppm pipe, minus the pipe')
print(f"peak memory above the source: mantiuk06 {peak_m:.0f} MB, ferradans11 {peak_f:.0f} MB (working set {working:.0f} MB)")
PY
