#!/usr/bin/env bash
# The chroma key and the hue replacement against OpenCV and numpy on the generated
# 6000 x 4000 photo, at one thread count for both (LV_BENCH_THREADS, by default all
# cores; cv2.setNumThreads the same): the first CIE76 run of a fresh worker (the
# L*a*b* table and the keying) beside cvtColor to float Lab, the Euclidean distance
# and the alpha ramp; the hue replacement beside cvtColor to HLS, the hue turn and
# back (chromakey_peer.py). Then a tolerance change with the table kept (target
# 100 ms) and the peak memory of a first run above the source (limit: the result,
# 12 bytes per pixel of table and the 8-bit mask).
# Ratios are ours / peer: below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
[ -x "$build/bench/bench_chromakey" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
peer_opencv_threads
peer_shm
read -r width height < <("$build/bench/bench_chromakey" --dump "$shm/image.bgra")

ours_run bench_chromakey
first=$(ours_ms BM_ChromakeyFirst)
change=$(ours_ms BM_ChromakeyToleranceChange)
hue=$(ours_ms BM_HueReplacement)
peak=$(ours_peak BM_PeakChromakey)
read -r peerChroma peerHue < <("$py" "$here/chromakey_peer.py" "$shm/image.bgra" "$width" "$height" "$threads")
rm -f "$shm/image.bgra"

echo "$width x $height, $threads threads"
"$py" -c "import sys; o, p = map(float, sys.argv[1:]); print(f'chroma key, first CIE76 run {o:9.1f} ms   cvtColor Lab, distance, ramp {p:9.1f} ms   ours / peer = {o / p:5.2f}')" \
  "$first" "$peerChroma"
bench_ratio "chroma key, first CIE76 run" "$first" "$peerChroma" "cvtColor Lab, distance, ramp"
"$py" -c "import sys; o, p = map(float, sys.argv[1:]); print(f'hue replacement {o:9.1f} ms   cvtColor HLS, turn, back {p:9.1f} ms   ours / peer = {o / p:5.2f}')" \
  "$hue" "$peerHue"
bench_ratio "hue replacement" "$hue" "$peerHue" "cvtColor HLS, turn, back"
"$py" -c "import sys; c = float(sys.argv[1]); print(f'tolerance change with the table kept {c:6.1f} ms (target 100: ' + ('met' if c <= 100 else 'MISSED') + ')')" \
  "$change"
bench_bound "tolerance change with the table kept" "$change" ms 100
"$py" -c "import sys; p, i = map(float, sys.argv[1].split()); limit = i + 3 * i + i / 4; print(f'peak {p:7.0f} MB above the source, limit {limit:.0f} MB' + ('' if p <= limit else '  OVER'))" \
  "$peak"
"$py" -c "import sys; from benchrow import bound_row; p, i = map(float, sys.argv[1].split()); bound_row('peak memory of chroma key', p, 'MB', i + 3 * i + i / 4)" "$peak"
