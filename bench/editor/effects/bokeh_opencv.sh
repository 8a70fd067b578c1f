#!/usr/bin/env bash
# The bokeh blur against OpenCV at one thread count for both (LV_BENCH_THREADS, by
# default all cores; cv2.setNumThreads the same): the convolution of the 1280 x 960
# working copy at r 15 and r 50 beside cv2.filter2D with the same normalised disc
# (bokeh_peer.py), target ours / peer at or below 1.0; then the whole run on the
# generated 6000 x 4000 photo (target 400 ms) and its peak memory above the source
# against the source, the result, four working copies and one set of tile planes
# per thread.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
[ -x "$build/bench/bench_bokeh" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
peer_opencv_threads
peer_shm
read -r width height < <("$build/bench/bench_bokeh" --dump "$shm/image.bgra")

ours_run bench_bokeh
r15=$(ours_ms BM_BokehR15)
r50=$(ours_ms BM_BokehR50)
whole=$(ours_ms BM_BokehWhole)
peak=$(ours_peak BM_PeakBokeh)
p15=$("$py" "$here/bokeh_peer.py" "$shm/image.bgra" "$width" "$height" "$threads" 15)
p50=$("$py" "$here/bokeh_peer.py" "$shm/image.bgra" "$width" "$height" "$threads" 50)
rm -f "$shm/image.bgra"

echo "1280 x 960 working copy, $threads threads"
for pair in "15 $r15 $p15" "50 $r50 $p50"; do
  "$py" -c "import sys; r = sys.argv[1]; o, p = map(float, sys.argv[2:]); print(f'r {r:>2}: bokeh {o:8.1f} ms   cv2.filter2D disc {p:8.1f} ms   ours / peer = {o / p:5.2f} (target 1.00: ' + ('met' if o <= p else 'MISSED') + ')')" $pair
  read -r radius ours_r peer_r <<<"$pair"
  bench_ratio "bokeh r $radius, working copy" "$ours_r" "$peer_r" "cv2.filter2D disc"
done
"$py" -c "import sys; w = float(sys.argv[1]); print(f'whole run on the 6000 x 4000 photo {w:7.1f} ms (target 400: ' + ('met' if w <= 400 else 'MISSED') + ')')" "$whole"
bench_bound "bokeh, whole run on the 6000 x 4000 photo" "$whole" ms 400
"$py" -c "import sys, os; p, i = map(float, sys.argv[1].split()); t = int(sys.argv[2]); c = 1280 * 960 * 4 / 1e6; planes = t * 4 * 256 * 256 * 4 / 1e6; limit = i + 4 * c + planes; print(f'peak {p:7.0f} MB above the source, limit {limit:.0f} MB (result {i:.0f}, four copies {4 * c:.0f}, planes {planes:.0f})' + ('' if p <= limit else '  OVER'))" \
  "$peak" "$threads"
"$py" -c "import sys; from benchrow import bound_row; p, i = map(float, sys.argv[1].split()); t = int(sys.argv[2]); c = 1280 * 960 * 4 / 1e6; planes = t * 4 * 256 * 256 * 4 / 1e6; bound_row('peak memory of bokeh', p, 'MB', i + 4 * c + planes)" \
  "$peak" "$threads"
