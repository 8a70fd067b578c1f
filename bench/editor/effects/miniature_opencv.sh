#!/usr/bin/env bash
# The tilt-shift apply against OpenCV and numpy on the generated 6000 x 4000 photo,
# at one thread count for both (LV_BENCH_THREADS, by default all cores;
# cv2.setNumThreads the same), with the values the panel sends at its defaults:
# the two tone tables through cv2.LUT, cv2.resize INTER_AREA to 1500 x 1000,
# cv2.filter2D with the same disc, cv2.resize back and the same circular focus mask
# made and blended with numpy (miniature_peer.py). Then the preview latencies on a
# 2560 x 1440 copy (a contrast change held to 150 ms, an amount change to 100 ms)
# and the apply's peak memory above the source, against three full-size images.
# Ratios are ours / peer: below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
[ -x "$build/bench/bench_miniature" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
peer_opencv_threads
peer_shm
read -r width height < <("$build/bench/bench_miniature" --dump "$shm/image.bgra")

ours_run bench_miniature
ours=$(ours_ms BM_Miniature)
peak=$(ours_peak BM_PeakMiniature)
contrast=$(ours_ms BM_LatencyContrast)
amount=$(ours_ms BM_LatencyAmount)
peer=$("$py" "$here/miniature_peer.py" "$shm/image.bgra" "$width" "$height" "$threads")
rm -f "$shm/image.bgra"

echo "$width x $height, $threads threads"
"$py" -c "import sys; o, p = map(float, sys.argv[1:]); print(f'miniature {o:9.1f} ms   LUT, resize, filter2D, numpy mask {p:9.1f} ms   ours / peer = {o / p:5.2f}')" \
  "$ours" "$peer"
bench_ratio miniature "$ours" "$peer" "LUT, resize, filter2D, numpy mask"
"$py" -c "import sys; c, a = map(float, sys.argv[1:]); print(f'preview on 2560 x 1440: contrast change {c:6.1f} ms (target 150: ' + ('met' if c <= 150 else 'MISSED') + f'), amount change {a:6.1f} ms (target 100: ' + ('met' if a <= 100 else 'MISSED') + ')')" \
  "$contrast" "$amount"
bench_bound "preview on 2560 x 1440, contrast change" "$contrast" ms 150
bench_bound "preview on 2560 x 1440, amount change" "$amount" ms 100
"$py" -c "import sys; p, i = map(float, sys.argv[1].split()); print(f'peak {p:7.0f} MB above the source, limit {3 * i:.0f} MB' + ('' if p <= 3 * i else '  OVER'))" \
  "$peak"
"$py" -c "import sys; from benchrow import bound_row; p, i = map(float, sys.argv[1].split()); bound_row('peak memory of miniature', p, 'MB', 3 * i)" "$peak"
