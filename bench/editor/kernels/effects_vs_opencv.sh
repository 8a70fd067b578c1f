#!/usr/bin/env bash
# Our artistic effect kernels against OpenCV on the generated 6000 x 4000 photo, at
# one thread count for both (LV_BENCH_THREADS, by default all cores): glass, under
# water and kaleidoscope beside cv2.remap by maps of the same displacements (the
# maps are made before the timing, which leaves the peer only the sampling: ours
# also computes the displacement of every pixel), the mosaic of 32-pixel cells
# beside INTER_AREA down and INTER_NEAREST up, dither type 0 beside the grey
# conversion and a threshold, Gaussian noise beside cv2.randn and add, despeckle of
# radius 2 beside medianBlur 5 of the BGRA image, crayon beside a 5 x 5 dilation
# and a division, texture beside cvtColor to HLS and back, opacity beside
# cv2.multiply. Ratios are ours / peer: below 1.0 we are faster. Then the peak
# memory of each of our runs above the source, against the bound of a result and
# sixteen despeckle histogram blocks.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
peer_require bench_effects "$py" python3
peer_opencv_threads
peer_shm
read -r width height < <("$build/bench/bench_effects" --dump "$shm/image.bgra")

ours_run bench_effects
names=(Glass Underwater Kaleidoscope Mosaic32 Dither0 NoiseGaussian Despeckle2 Crayon Texture Opacity)
ours=()
for name in "${names[@]}"; do
  ours+=("$(ours_ms "BM_$name")")
done
peaks=$(ours_peaks "${names[@]}")

peer() { "$py" "$here/opencv_peer.py" "$shm/image.bgra" "$width" "$height" "$threads" "$@"; }
peers=("$(peer glass 10)" "$(peer underwater 50)" "$(peer kaleidoscope 20)" "$(peer mosaic 32)"
       "$(peer threshold 128)" "$(peer randn 25)" "$(peer medianbgra 5)" "$(peer crayon)" "$(peer hls)"
       "$(peer scale 0.6)")
rm -f "$shm/image.bgra"

"$py" - "$threads" "$width" "$height" "${ours[@]}" "${peers[@]}" $peaks <<'PY'
import sys
threads, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
v = list(map(float, sys.argv[4:]))
from benchrow import ratio_row, bound_row
ours, peers, peaks = v[:10], v[10:20], v[20:30]
print(f"{width} x {height}, {threads} threads")
rows = [("Glass r 10", "remap nearest, maps ready"), ("Underwater 50 / 50", "remap linear, maps ready"),
        ("Kaleidoscope 20", "remap linear, maps ready"), ("Mosaic cells 32", "resize AREA + NEAREST"),
        ("Dither type 0", "cvtColor grey, threshold"), ("Noise Gaussian 100", "randn + add"),
        ("Despeckle r 2", "medianBlur 5, BGRA"), ("Crayon 50", "dilate 5 x 5, divide"),
        ("Texture 50", "cvtColor HLS and back"), ("Opacity 60", "multiply")]
for (name, peer_name), o, p in zip(rows, ours, peers):
    print(f"{name:<22}{o:9.1f} ms   {peer_name:<28}{p:9.1f} ms   ours / peer = {o / p:5.2f}")
    ratio_row(name, o, p, "cv2 " + peer_name)
image_mb = width * height * 4 / 1048576.0
bound = image_mb + 16 * 1905924 * 4 / 1048576.0
print(f"peak above the source (the source is {image_mb:.0f} MiB; bound: result + 16 despeckle blocks = {bound:.0f} MiB):")
for (name, _), peak in zip(rows, peaks):
    print(f"{name:<22}{peak:8.0f} MiB   {'within' if peak <= bound else 'ABOVE'} the bound")
    bound_row(f"peak memory of {name}", peak, "MiB", bound)
PY
