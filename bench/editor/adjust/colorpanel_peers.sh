#!/usr/bin/env bash
# The colour panel and the auto level and auto contrast panels against their peers
# on the generated 6000 x 4000 photo, at one thread count for all (LV_BENCH_THREADS,
# by default all cores, at most 16; cv2.setNumThreads and MAGICK_THREAD_LIMIT the
# same). The colour run (contrast, saturation, temperature and tint moved) at full
# size against ImageMagick's -hald-clut with a Hald image of the same adjustment
# made by our worker: one convert run per call, so the peer's time includes reading
# the PPM photo and writing the result, ours is the run in memory. The preview on
# the 4096-wide working copy against its 100 ms target. Auto level and auto
# contrast against OpenCV (three calcHist and one LUT) and ImageMagick (-auto-level,
# -contrast-stretch 0.1%, also one run with the files). Then the peak memory of a
# full-size colour run. Ratios are ours / peer: below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
magick=/usr/bin/convert
[ -x "$build/bench/bench_colorpanel" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
[ -x "$magick" ] || { echo "$(basename "$0"): ImageMagick missing (package imagemagick)"; exit 1; }
peer_opencv_threads
peer_shm
read -r width height < <("$build/bench/bench_colorpanel" --dump "$shm/image.bgra")
"$build/bench/bench_colorpanel" --files "$shm" >/dev/null

ours_run bench_colorpanel
preview=$(ours_ms BM_PanelPreview)
full=$(ours_ms BM_PanelFull)
level=$(ours_ms BM_AutoLevel)
contrast=$(ours_ms BM_AutoContrast)
memory=$(ours_peak BM_Peak)

cv() { "$py" "$here/../kernels/opencv_peer.py" "$shm/image.bgra" "$width" "$height" "$threads" "$@"; }
cv_hist=$(cv hist)
cv_lut=$(cv lut)
rm -f "$shm/image.bgra"

export MAGICK_THREAD_LIMIT=$threads
im_hald=$(peer_median_ms "$magick" "$shm/photo.ppm" "$shm/hald.png" -hald-clut "$shm/out.ppm")
im_level=$(peer_median_ms "$magick" "$shm/photo.ppm" -auto-level "$shm/out.ppm")
im_contrast=$(peer_median_ms "$magick" "$shm/photo.ppm" -contrast-stretch 0.1% "$shm/out.ppm")
rm -f "$shm/photo.ppm" "$shm/hald.png" "$shm/out.ppm"

"$py" - "$threads" "$width" "$height" "$memory" <<PY
import sys
from benchrow import ratio_row, bound_row
threads, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
peak, image = (float(x) for x in sys.argv[4].split())
print(f"{width} x {height}, {threads} threads; ImageMagick times are whole convert runs (PPM read and write included)")
def row(name, ours, peer_name, peer):
    print(f"{name:<34}{ours:9.1f} ms   {peer_name:<40}{peer:9.1f} ms   ours / peer = {ours / peer:5.2f}")
    ratio_row(name, ours, peer, peer_name)
row("colour run, full size", $full, "convert -hald-clut", $im_hald)
row("auto level (threshold 0.1 %)", $level, "cv2: 3 x calcHist + LUT", $cv_hist + $cv_lut)
row("auto level (threshold 0.1 %)", $level, "convert -auto-level", $im_level)
row("auto contrast (threshold 0.1 %)", $contrast, "cv2: 3 x calcHist + LUT", $cv_hist + $cv_lut)
row("auto contrast (threshold 0.1 %)", $contrast, "convert -contrast-stretch 0.1%", $im_contrast)
print(f"colour preview on the 4096-wide copy: {$preview:.1f} ms (target below 100 ms)")
bound_row("colour preview on the 4096-wide copy", $preview, "ms", 100)
print(f"peak of a full-size colour run: {peak:.0f} MB above the source ({peak / image:.1f} images of {image:.0f} MB)")
PY
