#!/usr/bin/env bash
# A 256-pixel thumbnail of a 45-megapixel HEIF file (8192 x 5464, HEVC), through
# IMG::Raw::readThumbnail in process against vipsthumbnail -s 256, both on one
# core: from a file without a stored thumbnail (the picture is decoded) and from
# one with a 320-pixel stored thumbnail. The files are made once with heif-enc from
# a photo-like JPEG and kept in the build tree (bench-data/). vipsthumbnail's time
# is per run of the program, so it also pays for process start and for writing its
# small JPEG.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_heifthumb vipsthumbnail libvips-tools
command -v heif-enc >/dev/null || { echo "heifthumb.sh: heif-enc missing (package libheif-examples)"; exit 1; }
command -v convert >/dev/null || { echo "heifthumb.sh: convert missing (package imagemagick)"; exit 1; }

data=$build/bench-data/heif45mp
mkdir -p "$data"
if [ ! -s "$data/thumb.heic" ]; then
  echo "making the 45 MP HEIF files (once; about a minute)"
  convert -size 8192x5464 gradient:'#c08040'-'#204080' -attenuate 0.3 +noise Gaussian -quality 90 "$work/photo.jpg"
  heif-enc -q 50 -o "$data/plain.heic" "$work/photo.jpg" >/dev/null
  heif-enc -q 50 -t 320 -o "$data/thumb.heic" "$work/photo.jpg" >/dev/null
fi
export LV_BENCH_HEIF=$data/plain.heic LV_BENCH_HEIF_THUMB=$data/thumb.heic

# One core each: ours is pinned with taskset, vips gets one worker thread and the
# same pinning.
pin=(taskset -c "${LV_BENCH_CPU:-0}")
"${pin[@]}" "$build/bench/bench_heifthumb" --benchmark_format=json --benchmark_out="$work/ours.json" \
  --benchmark_out_format=json --benchmark_repetitions=3 >/dev/null
plain=$(ours_ms BM_HeifNoThumb256)
thumb=$(ours_ms BM_HeifThumb256)

# The median of five runs of the program.
vips_ms() {
  local times=() start end
  VIPS_CONCURRENCY=1 "${pin[@]}" vipsthumbnail "$1" -s 256 -o "$work/warm.jpg" # warm the page cache
  for _ in 1 2 3 4 5; do
    start=$(date +%s%N)
    VIPS_CONCURRENCY=1 "${pin[@]}" vipsthumbnail "$1" -s 256 -o "$work/thumb.jpg"
    end=$(date +%s%N)
    times+=("$(( (end - start) / 1000 ))")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 3p | python3 -c "import sys; print(int(sys.stdin.read()) / 1000)"
}
vplain=$(vips_ms "$LV_BENCH_HEIF")
vthumb=$(vips_ms "$LV_BENCH_HEIF_THUMB")

python3 - "$plain" "$vplain" "$thumb" "$vthumb" <<'PY'
import sys
from benchrow import ratio_row
plain, vplain, thumb, vthumb = map(float, sys.argv[1:])
print("45 MP HEIF into a 256 box, one core (median)")
print(f"  no stored thumbnail:   ours {plain:8.1f} ms   vipsthumbnail {vplain:8.1f} ms   ours / vips = {plain / vplain:5.2f}")
print(f"  320-pixel thumbnail:   ours {thumb:8.1f} ms   vipsthumbnail {vthumb:8.1f} ms   ours / vips = {thumb / vthumb:5.2f}")
ratio_row("45 MP HEIF, no stored thumbnail", plain, vplain, "vipsthumbnail -s 256")
ratio_row("45 MP HEIF, 320-pixel thumbnail", thumb, vthumb, "vipsthumbnail -s 256")
PY
