#!/usr/bin/env bash
# The low-poly filter (bench_lowpoly) beside its peers in the same run, on all cores:
# - the Delaunay triangulation with neighbour links of the same 3,000 and 15,000
#   points in the 1000 x 666 working image, ours from adding the points to the
#   linked facets, SciPy's scipy.spatial.Delaunay(points) then .neighbors (both
#   through Qhull); target ours / SciPy at most 1.0;
# - painting the cached triangles of a detail-2 run on a 6000 x 4000 image beside
#   ImageMagick drawing the same filled polygons on a grey 6000 x 4000 canvas
#   (Debian's ImageMagick policy refuses "-draw @file", so the polygons go in as an
#   MVG picture of that canvas: convert mvg:scene.mvg null:); target at most 1.0;
# - the latencies on the generated 24 MP photo: the outline toggle under 500 ms, a
#   full run at detail 0 under 1.5 s and at detail 2 under 5 s, each with its peak
#   memory above the photo at most the output plus 8 planes of the working size.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
py=/usr/bin/python3
magick=/usr/bin/convert
peer_require bench_lowpoly "$py" python3
"$py" -c 'import scipy.spatial' 2>/dev/null || { echo "$(basename "$0"): SciPy missing (package python3-scipy)"; exit 1; }
[ -x "$magick" ] || { echo "$(basename "$0"): ImageMagick missing (package imagemagick)"; exit 1; }

export LV_BENCH_DIR=$build/bench-data/lowpoly
mkdir -p "$LV_BENCH_DIR"
ours_repetitions=3
ours_run bench_lowpoly
ours3k=$(ours_ms BM_LowPolyDelaunay3000)
ours15k=$(ours_ms BM_LowPolyDelaunay15000)
ourspaint=$(ours_ms BM_LowPolyPaint)
ourstoggle=$(ours_ms BM_LowPolyToggle)
oursrun0=$(ours_ms BM_LowPolyRunDetail0)
oursrun2=$(ours_ms BM_LowPolyRunDetail2)
read -r togglepeak _ < <(ours_peak BM_LowPolyToggle)
read -r run0peak _ < <(ours_peak BM_LowPolyRunDetail0)
read -r run2peak imagemb < <(ours_peak BM_LowPolyRunDetail2)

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

{ echo "viewbox 0 0 6000 4000"; echo "fill gray"; echo "rectangle 0,0 6000,4000"; cat "$LV_BENCH_DIR/triangles.mvg"; } \
  >"$work/scene.mvg"
peer_runs=3
peerpaint=$(peer_median_ms "$magick" "mvg:$work/scene.mvg" null:)
triangles=$(grep -c polygon "$LV_BENCH_DIR/triangles.mvg")

python3 - "$ours3k" "$peer3k" "$ours15k" "$peer15k" "$ourspaint" "$peerpaint" "$triangles" "$ourstoggle" \
  "$oursrun0" "$oursrun2" "$togglepeak" "$run0peak" "$run2peak" "$imagemb" <<'PY'
import sys
from benchrow import ratio_row, bound_row
o3, p3, o15, p15, opaint, ppaint, tri, toggle, run0, run2, tpeak, peak0, peak2, image = (float(v) for v in sys.argv[1:15])
# Output (the photo's size) plus 8 planes of the 1000 x 666 working image, 4 bytes a pixel.
limit = image + 8 * 1000 * 666 * 4 / (1024 * 1024)
print("Low-poly filter beside SciPy and ImageMagick, ms (medians)")
print(f"  Delaunay, 3,000 points        ours {o3:8.2f}   scipy {p3:8.2f}   ours/peer {o3 / p3:5.2f}  target <= 1.0")
print(f"  Delaunay, 15,000 points       ours {o15:8.2f}   scipy {p15:8.2f}   ours/peer {o15 / p15:5.2f}  target <= 1.0")
print(f"  painting {int(tri)} triangles   ours {opaint:8.2f}   convert {ppaint:8.2f}   ours/peer {opaint / ppaint:5.2f}  target <= 1.0")
print(f"  outline toggle, 24 MP         ours {toggle:8.2f}   limit 500   peak {tpeak:.1f} MB")
print(f"  full run detail 0, 24 MP      ours {run0:8.2f}   limit 1500  peak {peak0:.1f} MB")
print(f"  full run detail 2, 24 MP      ours {run2:8.2f}   limit 5000  peak {peak2:.1f} MB (limit {limit:.1f})")
ratio_row("Delaunay with neighbours, 3,000 points", o3, p3, "scipy.spatial.Delaunay")
ratio_row("Delaunay with neighbours, 15,000 points", o15, p15, "scipy.spatial.Delaunay")
ratio_row("painting the cached detail-2 triangles, 6000 x 4000", opaint, ppaint, "convert -draw (MVG)")
bound_row("outline toggle, 24 MP", toggle, "ms", 500)
bound_row("full run at detail 0, 24 MP", run0, "ms", 1500)
bound_row("full run at detail 2, 24 MP", run2, "ms", 5000)
bound_row("peak memory above the photo, outline toggle", tpeak, "MB", limit)
bound_row("peak memory above the photo, detail 0", peak0, "MB", limit)
bound_row("peak memory above the photo, detail 2", peak2, "MB", limit)
PY
