#!/usr/bin/env bash
# Our tone-mapping kernels against OpenCV on float planes of one generated
# 24-megapixel image, at the same thread count (LV_BENCH_THREADS, by default the
# controller's). Ratios are ours / peer: below 1.0 we are faster. The peak is what
# our process held above the photo during a run (the planes are made before).
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
peer_require bench_tonemapkernels "$py" python3
peer_opencv_threads
read -r width height < <("$build/bench/bench_tonemapkernels" --dump "$work/image.bgra")

ours_run bench_tonemapkernels
names=(TonemapChannels TonemapResult TonemapLuminance DragoLevel FattalGaussblur TonemapDownsample
       TonemapUpsample FattalGradients)
ops=(tmchannels tmresult tmluminance tmdrago tmblur tmdown tmup tmgradients)
peers=("cv2.LUT, cvtColor to float grey" "convertScaleAbs x 3, merge" "minMaxLoc, log, sumElems"
       "log, exp, divide" "sepFilter2D (1, 2, 1) / 4" "resize to half, INTER_AREA" "resize x 2, INTER_NEAREST"
       "filter2D x 2, magnitude")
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
