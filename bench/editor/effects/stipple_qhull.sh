#!/usr/bin/env bash
# The stipple effect beside qvoronoi (Debian's qhull-bin): the Voronoi diagram of
# the same 40,000 random points in 1024 x 768, ours the generator alone, the peer
# one program run that reads the points and writes its ridges (Fv) to a file in
# memory; then a mid-detail stipple of the generated 6000 x 4000 photo from
# nothing against its 4 s target, a radius change (repaint of the kept dots)
# against 300 ms, and the peak memory of a run above its source against the
# source, the result and the scaled picture with the stippler's arrays. Ratios
# are ours / peer: below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_stipple qvoronoi qhull-bin
peer_shm
"$build/bench/bench_stipple" --points "$shm/points.txt"

ours_run bench_stipple
voronoi=$(ours_ms BM_Voronoi40k)
stipple=$(ours_ms BM_StippleMid)
repaint=$(ours_ms BM_StippleRepaint)
read -r peak image_mb < <(ours_peak BM_PeakStipple)
peer=$(peer_median_ms qvoronoi Fv TI "$shm/points.txt" TO "$shm/ridges.txt")

python3 - "$voronoi" "$peer" "$stipple" "$repaint" "$peak" "$image_mb" "${LV_BENCH_THREADS:-all}" <<'PY'
import sys
from benchrow import ratio_row, bound_row
voronoi, peer, stipple, repaint, peak, image_mb = map(float, sys.argv[1:7])
print(f"threads: {sys.argv[7]}")
print(f"Voronoi of 40,000 points  ours {voronoi:8.1f} ms   qvoronoi Fv (one run, file read and write) {peer:8.1f} ms"
      f"   ours / peer = {voronoi / peer:5.2f}")
print(f"mid-detail stipple of 6000 x 4000 from nothing {stipple:8.0f} ms, target 4000 ms: "
      + ("met" if stipple <= 4000 else "MISSED"))
print(f"radius change (repaint) {repaint:8.1f} ms, target 300 ms: " + ("met" if repaint <= 300 else "MISSED"))
# The result, the 1024 x 683 picture with the stippler's copy and darkness map
# (three pictures' worth at most), and 512 bytes per stipple for its arrays and
# cells (17,000 of them at mid detail).
bound = image_mb + 3 * 1024 * 683 * 4 / 1e6 + 17000 * 512 / 1e6
print(f"peak {peak:.0f} MB above the source, bound result + scaled picture + stippler {bound:.0f} MB"
      + ("" if peak <= bound else "  OVER"))
ratio_row("Voronoi of 40,000 points", voronoi, peer, "qvoronoi Fv (one run, file read and write)")
bound_row("mid-detail stipple of 6000 x 4000 from nothing", stipple, "ms", 4000)
bound_row("radius change (repaint)", repaint, "ms", 300)
bound_row("peak memory of a stipple", peak, "MB", bound)
PY
