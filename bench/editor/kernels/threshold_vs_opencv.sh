#!/usr/bin/env bash
# Our grey median, luminance threshold, adaptive threshold, embossing and motion
# blur kernels against OpenCV on one generated 24-megapixel image, at the same
# thread count (LV_BENCH_THREADS, by default the controller's); the grey median
# also against the same median taken from and written back into 4-byte pixels, as
# ours reads and writes them (the grey image alone has a quarter of their bytes);
# the colour median (OpenCV has no median that picks whole pixels by a luminance
# key) beside cv2.medianBlur 5 of each channel as a yardstick, at most twice its
# time. Ratios are ours / peer: below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
peer_require bench_threshold "$py" python3
peer_opencv_threads
read -r width height < <("$build/bench/bench_threshold" --dump "$work/image.bgra")

ours_run bench_threshold
names=(MedianBlurGray3 ThresholdOtsu AdaptiveThresholdGray13 Embossing MotionBlur50 MedianBlurColour5)
ours=()
for name in "${names[@]}"; do
  ours+=("$(ours_ms "BM_$name")")
done

peer() { "$py" "$here/opencv_peer.py" "$work/image.bgra" "$width" "$height" "$threads" "$@"; }
peers=("$(peer median 3)" "$(peer threshold 128)" "$(peer adaptive 13)" "$(peer emboss)" "$(peer motion 50)"
  "$(peer medianbgra 5)" "$(peer median4 3)")

"$py" - "$threads" "$width" "$height" "${ours[@]}" "${peers[@]}" <<'PY'
import sys
threads, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
v = list(map(float, sys.argv[4:]))
ours, peers = v[:6], v[6:]
from benchrow import ratio_row
print(f"24 MP, {threads} threads")
rows = [("MedianBlurGray3 3", "medianBlur 3, grey image"), ("ThresholdOtsu", "cvtColor grey, threshold"),
        ("AdaptiveThrGray 13", "adaptiveThreshold mean 13"), ("Embossing", "filter2D emboss, cvtColor"),
        ("MotionBlur 50", "filter2D line of the trail")]
for (name, peer_name), o, p in zip(rows, ours, peers):
    print(f"{name:<20}{o:9.1f} ms   {peer_name:<28}{p:9.1f} ms   ours / peer = {o / p:5.2f}")
    ratio_row(name, o, p, "cv2." + peer_name)
mp = width * height / 1e6
print(f"{'MedianBlurGray3 3':<20}{ours[0]:9.1f} ms   {'medianBlur 3, 4-byte pixels':<28}{peers[6]:9.1f} ms   "
      f"ours / peer = {ours[0] / peers[6]:5.2f}")
print(f"{'MedianBlur colour 5':<20}{ours[5]:9.1f} ms   {'medianBlur 5 per channel':<28}{peers[5]:9.1f} ms   "
      f"ours / peer = {ours[5] / peers[5]:5.2f}   (target 2.0; {ours[5] / mp:.2f} ms per megapixel)")
ratio_row("MedianBlurGray3 3", ours[0], peers[6], "cv2.medianBlur 3, 4-byte pixels")
ratio_row("MedianBlur colour 5", ours[5], peers[5], "cv2.medianBlur 5 per channel", target=2.0)
PY
