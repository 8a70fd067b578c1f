#!/usr/bin/env bash
# Scan enhancement and the curves panel's change against OpenCV on the generated
# 6000 x 4000 photo, at one thread count for both (LV_BENCH_THREADS, by default all
# cores; cv2.setNumThreads the same): the black-and-white document against the
# grey dodge by an eroded negative (cvtColor, bitwise_not, erode 7 x 7, divide), the
# text type against cvtColor + adaptiveThreshold, one curve change of the curves
# panel on its 2560 x 1440 preview with the result histogram against cv2.LUT +
# cv2.calcHist. A strength change with the paper estimate kept is held to 150 ms,
# the document path's peak memory above the source to the result and three
# intermediates. Ratios are ours / peer: below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
[ -x "$build/bench/bench_scanenhance" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
peer_opencv_threads
peer_shm
read -r width height < <("$build/bench/bench_scanenhance" --dump "$shm/image.bgra")

ours_run bench_scanenhance
document=$(ours_ms BM_ScanDocument)
text=$(ours_ms BM_ScanText)
warm=$(ours_ms BM_ScanStrengthWarm)
curve=$(ours_ms BM_CurvePanelChange)
peak=$(ours_peak BM_PeakScanDocument)

peer() { "$py" "$here/scanenhance_peer.py" "$shm/image.bgra" "$width" "$height" "$threads" "$@"; }
cv_document=$(peer document)
cv_text=$(peer text)
cv_curve=$(peer curve)
rm -f "$shm/image.bgra"

echo "$width x $height, $threads threads, load $(cut -d' ' -f1-3 /proc/loadavg)"
row() {
  "$py" -c "import sys; n, o, p, q = sys.argv[1:]; print(f'{n:<22}{float(o):9.1f} ms   {p:<44}{float(q):9.1f} ms   ours / peer = {float(o) / float(q):5.2f}')" "$@"
  bench_ratio "$1" "$2" "$4" "$3"
}
row "black-and-white page" "$document" "cvtColor + not + erode + divide" "$cv_document"
row "text" "$text" "cvtColor + adaptiveThreshold" "$cv_text"
row "curve change 2560x1440" "$curve" "cv2.LUT + cv2.calcHist" "$cv_curve"
"$py" -c "import sys; o = float(sys.argv[1]); print(f'strength change, warm  {o:9.1f} ms   target 150 ms: ' + ('met' if o <= 150 else 'MISSED'))" "$warm"
bench_bound "strength change, warm" "$warm" ms 150
"$py" -c "import sys; p, i = map(float, sys.argv[1].split()); limit = 4 * i; print(f'peak black-and-white   {p:7.0f} MB above the source, limit {limit:.0f} MB (result + three intermediates)' + ('' if p <= limit else '  OVER')); import benchrow; benchrow.bound_row('peak memory of black-and-white', p, 'MB', limit)" "$peak"
