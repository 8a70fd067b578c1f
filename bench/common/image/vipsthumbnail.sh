#!/usr/bin/env bash
# Our box read of a 24-megapixel JPEG (in process, DCT-scaled) against the peer tool
# vipsthumbnail on the same file. vipsthumbnail's time is per run of the program, so
# it also pays for process start and for writing its 256-pixel JPEG.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_jpegread vipsthumbnail libvips-tools

export LV_BENCH_JPEG="$work/24mp.jpg"
ours_run bench_jpegread
box=$(ours_ms BM_Jpeg24MpBox256)
full=$(ours_ms BM_Jpeg24MpFull)

runs=10
vipsthumbnail "$LV_BENCH_JPEG" -s 256 -o "$work/warm.jpg" # warm the page cache and the library
start=$(date +%s%N)
for _ in $(seq "$runs"); do
  vipsthumbnail "$LV_BENCH_JPEG" -s 256 -o "$work/thumb.jpg"
done
end=$(date +%s%N)
vips=$(python3 -c "print(($end - $start) / 1e6 / $runs)")

python3 - "$box" "$full" "$vips" <<'PY'
import sys
from benchrow import ratio_row
box, full, vips = map(float, sys.argv[1:])
print(f"24 MP JPEG into a 256 box (ours, DCT-scaled): {box:8.1f} ms")
print(f"24 MP JPEG full decode (ours):                {full:8.1f} ms   full / box = {full / box:5.1f}x")
print(f"vipsthumbnail -s 256 (one program run):       {vips:8.1f} ms   ours / vips = {box / vips:5.2f}")
ratio_row("24 MP JPEG into a 256 box", box, vips, "vipsthumbnail -s 256 (program run)")
PY
