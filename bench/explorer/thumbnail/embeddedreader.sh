#!/usr/bin/env bash
# The embedded reader against its peer tools, file by file on one core: our read of
# each kind (bench_embeddedreader) beside `vipsthumbnail -s 512` on the same file,
# and beside `ffmpeg -frames:v 1` (one frame scaled to 512 pixels) for the clip.
# The peers' times are per program run, so they also pay for starting the program
# and writing their small JPEG; ours is the read alone. The files are made once and
# kept in the build tree (bench-data/embedded/); the HEIC file, with a stored
# thumbnail of 640 pixels on its long side, is made here with heif-enc.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_embeddedreader vipsthumbnail libvips-tools
command -v ffmpeg >/dev/null || { echo "$(basename "$0"): ffmpeg missing (package ffmpeg)"; exit 1; }
command -v heif-enc >/dev/null || { echo "$(basename "$0"): heif-enc missing (package libheif-examples)"; exit 1; }

core=${LV_BENCH_CORE:-$(( $(nproc) - 1 ))}
export LV_BENCH_FOLDER=${LV_BENCH_FOLDER:-$build/bench-data/embedded}
export VIPS_CONCURRENCY=1
one() { taskset -c "$core" "$@"; }

# The first run makes the files when they are missing.
one "$build/bench/bench_embeddedreader" --benchmark_filter=PeakMemory --benchmark_format=json \
  --benchmark_out="$work/memory.json" --benchmark_out_format=json >/dev/null
if [ ! -s "$LV_BENCH_FOLDER/photo.heic" ]; then
  echo "making the HEIC file (once)"
  heif-enc -q 80 -t 640 -o "$LV_BENCH_FOLDER/photo.heic" "$LV_BENCH_FOLDER/camera.jpg" >/dev/null
fi
ours_run_one() {
  one "$build/bench/bench_embeddedreader" --benchmark_filter='^BM_(CameraJpeg|Png|DngPreview|HeicThumbnail|Video)/' \
    --benchmark_format=json --benchmark_out="$work/ours.json" --benchmark_out_format=json \
    --benchmark_repetitions=3 >/dev/null
}
ours_run_one

vips() { one vipsthumbnail "$LV_BENCH_FOLDER/$1" -s 512 -o "$work/out.jpg"; }
frame() { one ffmpeg -v error -nostdin -threads 1 -i "$LV_BENCH_FOLDER/$1" -frames:v 1 -vf scale=512:-2 -y "$work/frame.jpg"; }

rows=()
for row in "camera.jpg BM_CameraJpeg vips 1.0" "photo.png BM_Png vips 1.0" "preview.dng BM_DngPreview vips 0.25" \
           "photo.heic BM_HeicThumbnail vips 0.25" "clip.mp4 BM_Video frame -"; do
  set -- $row
  rows+=("$1 $(ours_ms "$2") $(peer_median_ms "$3" "$1") $3 $4")
done
peak=$(python3 - "$work/memory.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))['benchmarks']
print(max(b.get('peak_mb_above_baseline', 0) for b in runs))
PY
)

python3 - "$core" "$peak" "${rows[@]}" <<'PY'
import sys
from benchrow import ratio_row, bound_row
core, peak = sys.argv[1], float(sys.argv[2])
names = {'vips': 'vipsthumbnail -s 512', 'frame': 'ffmpeg -frames:v 1'}
print(f"Embedded reader against its peers, one file at a time on core {core} (medians, ms)")
print(f"  {'file':<12} {'ours':>9} {'peer':>9}  {'peer tool':<22} {'ours/peer':>9}  target")
for row in sys.argv[3:]:
    name, ours, peer, tool, target = row.split()
    ours, peer = float(ours), float(peer)
    goal = f"<= {target}" if target != '-' else ''
    print(f"  {name:<12} {ours:9.1f} {peer:9.1f}  {names[tool]:<22} {ours / peer:9.2f}  {goal}")
    if target != '-':
        ratio_row(f"read of {name}", ours, peer, names[tool] + " (program run)", target=float(target))
print(f"Peak memory of one 24 MP JPEG read above the baseline: {peak:.1f} MB (target below 8 MB)")
bound_row("peak memory of one 24 MP JPEG read", peak, "MB", 8)
PY
