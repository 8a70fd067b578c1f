#!/usr/bin/env bash
# The stacking picker's loader against cv2.imread (one thread) decoding the same
# eight generated 24-megapixel JPEGs one after another; the latencies a user feels
# against their bounds: the picker shown with eight files listed (200 ms), a
# cached shot previewed after its row is selected (100 ms), the result row
# previewed after the job's report (200 ms); and the loader's peak memory against
# the images it decoded (at most those images). Ratios are ours / peer: below 1.0 we are faster.
# The JPEGs are made once and kept in the build tree (bench-data/stackdialogs/).
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
py=/usr/bin/python3
peer_require bench_stackdialogs "$py" python3
"$py" -c 'import cv2' 2>/dev/null || { echo "$(basename "$0"): OpenCV for Python missing (package python3-opencv)"; exit 1; }
export LV_BENCH_FOLDER=${LV_BENCH_FOLDER:-$build/bench-data/stackdialogs}
read -r count < <("$build/bench/bench_stackdialogs" --dump-files "$LV_BENCH_FOLDER")
ours_repetitions=1
ours_run bench_stackdialogs
echo "$count JPEGs of 6000 x 4000"
"$py" - "$work" "$LV_BENCH_FOLDER" <<'PY'
import glob, json, os, statistics, sys, time
import cv2
from benchrow import ratio_row, bound_row
work, folder = sys.argv[1], sys.argv[2]
cv2.setNumThreads(1)
files = sorted(glob.glob(os.path.join(folder, 'IMG_*.jpg')))
runs = json.load(open(os.path.join(work, 'ours.json')))['benchmarks']
def ours(name, key='real_time'):
    sel = [b for b in runs if b['name'].split('/')[0] == 'BM_' + name]
    med = [b for b in sel if b['name'].endswith('_median')]
    return (med or [b for b in sel if b.get('run_type', 'iteration') == 'iteration'])[0][key]
times = []
for _ in range(2):
    t = time.perf_counter()
    for f in files:
        cv2.imread(f, cv2.IMREAD_COLOR)
    times.append((time.perf_counter() - t) * 1000.0)
peer = statistics.median(times)
o = ours('loaderDecode')
print(f"loader        {o:9.1f} ms   cv2.imread in turn {peer:9.1f} ms   ours / peer = {o / peer:5.2f}")
ratio_row('loader decoding eight 24 MP JPEGs', o, peer, 'cv2.imread one after another, one thread')
bound_row('picker shown with eight files', ours('pickerShown'), 'ms', 200.0)
bound_row('cached 24 MP shot previewed', ours('previewCached'), 'ms', 100.0)
bound_row('result row previewed after the job', ours('resultPreviewed'), 'ms', 200.0)
peak, decoded = ours('loaderDecode', 'peak_mb_above_source'), ours('loaderDecode', 'decoded_mb')
print(f"loader peak {peak:.0f} MB above the source, decoded images {decoded:.0f} MB")
# Anything beyond the images (the loader thread's stack, the decoder's line
# buffers) shows as a miss.
bound_row('loader peak memory above its decoded images', peak - decoded, 'MB', 0.0)
PY
