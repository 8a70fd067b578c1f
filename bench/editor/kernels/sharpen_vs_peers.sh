#!/usr/bin/env bash
# The sharpen worker and the blend kernels against their peers on one generated
# 24-megapixel image, at the same thread count (LV_BENCH_THREADS, by default the
# controller's): the unsharp mask (radius 2, amount 100 %) against vips sharpen and
# OpenCV's GaussianBlur + addWeighted, the multiply blend with a 256 x 256 pattern
# against cv2.multiply with the tiled pattern; the vignette and the channel mixer
# in milliseconds per megapixel. Ratios are ours / peer: below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
peer_require bench_blend vips libvips-tools
py=/usr/bin/python3
peer_opencv_threads
read -r width height < <("$build/bench/bench_blend" --dump "$work/image.bgra")
radius=2

ours_run bench_blend
worker=$(ours_ms BM_SharpenWorker)
passes=$(ours_ms BM_SharpenPasses)
multiply=$(ours_ms BM_BlendMultiplyPattern)
self=$(ours_ms BM_BlendScreenSelf)
vignette=$(ours_ms BM_Vignette)
mixer=$(ours_ms BM_ChannelMixer)
mono=$(ours_ms BM_ChannelMixerMono)
copy=$(ours_ms BM_Memcpy96MB)

peer() { "$py" "$here/opencv_peer.py" "$work/image.bgra" "$width" "$height" "$threads" "$@"; }
cv_unsharp=$(peer unsharp "$radius")
cv_multiply=$(peer multiply 256)

# vips: one program run per call (process start, load of its own .v file and write
# included), with the deviation of our tent.
vips rawload "$work/image.bgra" "$work/image.v" "$width" "$height" 4
export VIPS_CONCURRENCY=$threads
sigma=$("$py" -c "print(((($radius + 1) ** 2 - 1) / 6) ** 0.5)")
vips_sharpen=$(peer_median_ms vips sharpen "$work/image.v" "$work/out.v" --sigma "$sigma")

"$py" - "$threads" "$width" "$height" "$worker" "$passes" "$multiply" "$self" "$vignette" "$mixer" "$mono" "$copy" \
  "$cv_unsharp" "$cv_multiply" "$vips_sharpen" <<'PY'
import sys
threads, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
worker, passes, multiply, self_blend, vignette, mixer, mono, copy, cv_unsharp, cv_multiply, vips_sharpen = map(float, sys.argv[4:])
mp = width * height / 1e6
from benchrow import ratio_row
print(f"24 MP, {threads} threads; sharpen radius 2, amount 100 %")
def row(name, ours, peer_name, peer):
    print(f"{name:<30}{ours:9.1f} ms   {peer_name:<36}{peer:9.1f} ms   ours / peer = {ours / peer:5.2f}")
    ratio_row(name, ours, peer, peer_name)
row("sharpen worker", worker, "cv2.GaussianBlur + addWeighted", cv_unsharp)
row("sharpen worker", worker, "vips sharpen (program)", vips_sharpen)
row("sharpen passes (kept result)", passes, "cv2.GaussianBlur + addWeighted", cv_unsharp)
row("Blend multiply, 256 pattern", multiply, "cv2.multiply, tiled, scale 1/256", cv_multiply)
row("Blend multiply, 256 pattern", multiply, "memcpy 96 MB, one thread", copy)
def per_mp(name, ms):
    print(f"{name:<30}{ms:9.1f} ms   {ms / mp:6.2f} ms per megapixel")
per_mp("Blend screen with itself", self_blend)
per_mp("Vignette", vignette)
per_mp("ChannelMixer", mixer)
per_mp("ChannelMixer mono", mono)
PY
