#!/usr/bin/env bash
# Our bilateral filter, cosine transform, colour-space, luminance-range and 8-bit
# stretch kernels of the tone-mapping operators against OpenCV and SciPy on float
# planes of one generated 24-megapixel image, at the same thread count
# (LV_BENCH_THREADS, by default the controller's; SciPy with as many workers).
# Ratios are ours / peer: below 1.0 we are faster. Ours runs the prepared
# bilateral body (the padding and tables are made before, as the operator makes
# them); OpenCV's call makes them each time. Last, the transform on 16 bands
# against 1 band: the planner lock must not serialise the bands.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
peer_require bench_tonemapkernels2 "$py" python3
peer_opencv_threads
"$py" -c 'import scipy.fft' 2>/dev/null || { echo "$(basename "$0"): SciPy missing (package python3-scipy)"; exit 1; }
read -r width height < <("$build/bench/bench_tonemapkernels2" --dump "$work/image.bgra")

ours_run bench_tonemapkernels2
names=(TonemapBilateral TonemapDct2d TonemapRGB2XYZ TonemapMinmax TonemapNormalizeRGB)
ops=(tmbilateral tmdct tmxyz tmminmax tmnormalize)
peers=("cv2.bilateralFilter d 9, 0.1, 2" "scipy.fft.dctn type 1" "cv2.cvtColor RGB2XYZ float" "cv2.minMaxLoc"
       "cv2.normalize NORM_MINMAX 8-bit")
peaks=$(ours_peaks "${names[@]}")
echo "24 MP, $threads threads"
i=0
for name in "${names[@]}"; do
  ours=$(ours_ms "BM_$name")
  peer=$("$py" "$here/opencv_peer.py" "$work/image.bgra" "$width" "$height" "$threads" "${ops[$i]}")
  peak=$(sed -n "$((i + 1))p" <<<"$peaks")
  "$py" - "$name" "$ours" "${peers[$i]}" "$peer" "$peak" <<'PY'
import sys
name, ours, peer_name, peer, peak = sys.argv[1], float(sys.argv[2]), sys.argv[3], float(sys.argv[4]), float(sys.argv[5])
print(f"{name:<20}{ours:9.1f} ms   {peer_name:<34}{peer:9.1f} ms   ours / peer = {ours / peer:5.2f}   peak {peak:6.1f} MB")
from benchrow import ratio_row
ratio_row(name, ours, peer, peer_name)
PY
  i=$((i + 1))
done
"$py" - "$work/ours.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))['benchmarks']
ms = {b['name'].split('/')[1]: b['real_time'] for b in runs
      if b['name'].startswith('BM_TonemapDct2dBands/') and b['name'].endswith('_median')}
one, sixteen = ms['1'], ms['16']
print(f"TonemapDct2d bands  16 bands {sixteen:.1f} ms, 1 band {one:.1f} ms: sixteen / one = {sixteen / one:5.2f}   target 0.25")
from benchrow import ratio_row
ratio_row("TonemapDct2d 16 bands", sixteen, one, "TonemapDct2d 1 band", target=0.25)
PY
