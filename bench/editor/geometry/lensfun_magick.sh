#!/usr/bin/env bash
# The lens-profile correction against ImageMagick on the generated 6000 x 4000 photo,
# at one thread count for both (LV_BENCH_THREADS, by default all cores;
# MAGICK_THREAD_LIMIT the same): vignetting plus distortion with the bundled profile
# of the smc Pentax-DA 16-45mm f/4 ED AL at 16 mm (ptlens a = 0.01944, b = -0.06046,
# c = 0.03032) against "convert -filter Lanczos -distort Barrel" with the same
# coefficients (a b c 1-a-b-c, radii over half the shorter side as in lensfun's
# model), which does the distortion alone. ImageMagick reads and writes raw pixels
# in memory; its time with that reading and writing alone is printed too, and the
# ratio against its time without it. Target: ours / peer at or below 1.0. Then,
# without a peer: the panel's run after a switch on a 2560 x 1440 preview (target
# under 100 ms), the peak memory of a full run (target two images and row
# scratch) and the first load of the bundled database (it runs once, on the GUI
# thread; target under 500 ms, median of three fresh processes).
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
py=/usr/bin/python3
peer_require bench_lensfun convert imagemagick
threads=${LV_BENCH_THREADS:-$(nproc)}
threads=$(( threads > 16 ? 16 : threads ))
export LV_BENCH_THREADS=$threads
peer_shm
read -r width height < <("$build/bench/bench_lensfun" --dump "$shm/image.bgra")

ours_run bench_lensfun
full=$(ours_ms BM_LensfunVignettingDistortion24)
toggle=$(ours_ms BM_LensfunToggle1440)
read -r peak image < <(ours_peak BM_PeakLensfun24)

loads=()
for _ in 1 2 3; do
  read -r ms makers < <("$build/bench/bench_lensfun" --first-load 2>/dev/null)
  loads+=("$ms")
done
load=$(printf '%s\n' "${loads[@]}" | sort -n | sed -n 2p)

barrel="0.01944 -0.06046 0.03032 $("$py" -c 'print(round(1 - 0.01944 + 0.06046 - 0.03032, 5))')"
magick_barrel() {
  MAGICK_THREAD_LIMIT=$threads convert -size "${width}x${height}" -depth 8 "bgra:$shm/image.bgra" \
    -filter Lanczos -distort Barrel "$barrel" "bgra:$shm/out.bgra"
}
magick_copy() {
  MAGICK_THREAD_LIMIT=$threads convert -size "${width}x${height}" -depth 8 "bgra:$shm/image.bgra" "bgra:$shm/out.bgra"
}
peer=$(peer_median_ms magick_barrel)
io=$(peer_median_ms magick_copy)
rm -f "$shm/image.bgra" "$shm/out.bgra"

"$py" - "$threads" "$width" "$height" "$full" "$peer" "$io" "$toggle" "$peak" "$image" "$load" "$makers" <<'PY'
import sys
from benchrow import ratio_row, bound_row
threads, width, height = sys.argv[1:4]
full, peer, io, toggle, peak, image, load = map(float, sys.argv[4:11])
makers = sys.argv[11]
barrel = peer - io
print(f"{width} x {height}, {threads} threads")
print(f"{'vignetting + distortion':<30}{full:9.1f} ms   {'convert -distort Barrel, Lanczos':<34}{peer:9.1f} ms"
      f"   ours / peer = {full / peer:5.2f}   (target <= 1.0)")
print(f"{'':<30}{'':>12}   {'  of it reading and writing raw':<34}{io:9.1f} ms"
      f"   ours / (peer - io) = {full / barrel:5.2f}")
print(f"{'a switch, 2560 x 1440':<30}{toggle:9.1f} ms   (target < 100 ms)")
print(f"{'peak of a full run':<30}{peak:9.1f} MB above the {image:.1f} MB source = {peak / image:4.2f} images"
      f"   (target <= 2 and row scratch)")
print(f"{'first database load':<30}{load:9.1f} ms   ({makers} makers; target < 500 ms)")
ratio_row("vignetting + distortion", full, peer, "convert -distort Barrel, Lanczos")
bound_row("a switch, 2560 x 1440", toggle, "ms", 100)
bound_row("first database load", load, "ms", 500)
PY
