#!/usr/bin/env bash
# The preview pane against the peer tools, file by file: our time from handing the
# pane a file to its picture (bench_mediapreview) beside `vipsthumbnail -s 512` on
# the 24 MP JPEG and the DNG, `ffmpeg -ss 9.5 -i FILE -frames:v 1` on the clip and
# `ffmpeg -i FILE -an -frames:v 1` (the cover) on the MP3. The peers' times are per
# program run, so they also pay for starting and for writing their small JPEG.
# Then the main window from being shown to the first screen of thumbnails of the
# restored folder on a warm database (bench_explorerstart), against its 1 s target.
# The files are made once and kept in the build tree (bench-data/preview/ and
# bench-data/explorerstart/).
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_mediapreview vipsthumbnail libvips-tools
peer_require bench_explorerstart vipsthumbnail libvips-tools
command -v ffmpeg >/dev/null || { echo "$(basename "$0"): ffmpeg missing (package ffmpeg)"; exit 1; }

export LV_BENCH_FOLDER=${LV_BENCH_FOLDER:-$build/bench-data/preview}
"$build/bench/bench_mediapreview" --benchmark_format=json --benchmark_out="$work/ours.json" \
  --benchmark_out_format=json --benchmark_repetitions=5 >/dev/null

vips() { vipsthumbnail "$LV_BENCH_FOLDER/$1" -s 512 -o "$work/out.jpg"; }
frame() { ffmpeg -v error -nostdin -ss 9.5 -i "$LV_BENCH_FOLDER/$1" -frames:v 1 -y "$work/frame.jpg"; }
cover() { ffmpeg -v error -nostdin -i "$LV_BENCH_FOLDER/$1" -an -frames:v 1 -y "$work/cover.jpg"; }

rows=()
for row in "camera.jpg BM_PreviewJpeg vips" "preview.dng BM_PreviewDng vips" "clip20.mp4 BM_PreviewVideo frame" \
           "cover.mp3 BM_PreviewAudioCover cover"; do
  set -- $row
  rows+=("$1 $(ours_ms "$2") $(peer_median_ms "$3" "$1") $3")
done

start_json="$work/start.json"
LV_BENCH_FOLDER="$build/bench-data/explorerstart" "$build/bench/bench_explorerstart" --benchmark_format=json \
  --benchmark_out="$start_json" --benchmark_out_format=json >/dev/null

python3 - "$start_json" "${rows[@]}" <<'PY'
import json, sys
from benchrow import ratio_row, bound_row
names = {'vips': 'vipsthumbnail -s 512', 'frame': 'ffmpeg -ss 9.5 -frames:v 1', 'cover': 'ffmpeg -an -frames:v 1'}
print("Preview pane against its peers, one file at a time (medians, ms)")
print(f"  {'file':<12} {'ours':>9} {'peer':>9}  {'peer tool':<28} {'ours/peer':>9}  target")
for row in sys.argv[2:]:
    name, ours, peer, tool = row.split()
    ours, peer = float(ours), float(peer)
    print(f"  {name:<12} {ours:9.1f} {peer:9.1f}  {names[tool]:<28} {ours / peer:9.2f}  <= 1.0")
    ratio_row(f"preview of {name}", ours, peer, names[tool])
start = json.load(open(sys.argv[1]))['benchmarks'][0]['real_time']
print(f"Window shown to the restored folder's first thumbnails (warm database): {start:.0f} ms (target <= 1000 ms)")
bound_row("window shown to the restored folder's first thumbnails", start, "ms", 1000)
PY
