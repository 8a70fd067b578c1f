#!/usr/bin/env bash
# The low-poly mesh (bench_lowpoly) beside SciPy in the same run: the Delaunay
# triangulation with neighbour links of the same 3,000 and 15,000 points in the
# 1000 x 666 working image, ours from adding the points to the linked facets,
# SciPy's scipy.spatial.Delaunay(points) then .neighbors (both through Qhull).
# Target: ours / SciPy at most 1.0.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
py=/usr/bin/python3
peer_require bench_lowpoly "$py" python3
"$py" -c 'import scipy.spatial' 2>/dev/null || { echo "$(basename "$0"): SciPy missing (package python3-scipy)"; exit 1; }

export LV_BENCH_DIR=$build/bench-data/lowpoly
mkdir -p "$LV_BENCH_DIR"
ours_run bench_lowpoly
ours3k=$(ours_ms BM_LowPolyDelaunay3000)
ours15k=$(ours_ms BM_LowPolyDelaunay15000)

read -r peer3k peer15k < <("$py" - "$LV_BENCH_DIR" <<'PY'
import statistics, sys, time
import numpy as np
from scipy.spatial import Delaunay
folder = sys.argv[1]
def median_ms(count):
    points = np.loadtxt(f"{folder}/points-{count}.txt")
    Delaunay(points).neighbors
    runs = []
    for _ in range(7):
        start = time.perf_counter()
        d = Delaunay(points)
        d.neighbors
        runs.append((time.perf_counter() - start) * 1000)
    return statistics.median(runs)
print(f"{median_ms(3000):.3f} {median_ms(15000):.3f}")
PY
)

python3 - "$ours3k" "$peer3k" "$ours15k" "$peer15k" <<'PY'
import sys
from benchrow import ratio_row
o3, p3, o15, p15 = (float(v) for v in sys.argv[1:5])
print("Low-poly Delaunay with neighbours beside SciPy, ms (medians)")
print(f"  3,000 points in 1000 x 666    ours {o3:8.2f}   scipy {p3:8.2f}   ours/peer {o3 / p3:5.2f}  target <= 1.0")
print(f"  15,000 points in 1000 x 666   ours {o15:8.2f}   scipy {p15:8.2f}   ours/peer {o15 / p15:5.2f}  target <= 1.0")
ratio_row("Delaunay with neighbours, 3,000 points", o3, p3, "scipy.spatial.Delaunay")
ratio_row("Delaunay with neighbours, 15,000 points", o15, p15, "scipy.spatial.Delaunay")
PY
