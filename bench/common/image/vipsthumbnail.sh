#!/usr/bin/env bash
# Our box read of a 24-megapixel JPEG (in process, DCT-scaled) against the peer tool
# vipsthumbnail on the same file. vipsthumbnail's time is per run of the program, so
# it also pays for process start and for writing its 256-pixel JPEG.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${LV_BUILD_DIR:-$root/build}
bench="$build/bench/bench_jpegread"
[ -x "$bench" ] || { echo "vipsthumbnail.sh: build the tree first ($bench missing)"; exit 1; }
command -v vipsthumbnail >/dev/null || { echo "vipsthumbnail.sh: vipsthumbnail missing (package libvips-tools)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LV_BENCH_JPEG="$work/24mp.jpg"
json="$work/ours.json"
"$bench" --benchmark_format=json --benchmark_out="$json" --benchmark_out_format=json \
  --benchmark_repetitions=3 >/dev/null
ms() { python3 -c "import json,sys; d=json.load(open(sys.argv[1])); print([b['real_time'] for b in d['benchmarks'] if b['name']==sys.argv[2]][0])" "$json" "$1"; }
box=$(ms BM_Jpeg24MpBox256/real_time_median)
full=$(ms BM_Jpeg24MpFull/real_time_median)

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
box, full, vips = map(float, sys.argv[1:])
print(f"24 MP JPEG into a 256 box (ours, DCT-scaled): {box:8.1f} ms")
print(f"24 MP JPEG full decode (ours):                {full:8.1f} ms   full / box = {full / box:5.1f}x")
print(f"vipsthumbnail -s 256 (one program run):       {vips:8.1f} ms   ours / vips = {box / vips:5.2f}")
PY
