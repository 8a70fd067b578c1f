#!/usr/bin/env bash
# Saving every photo of the batch editor (bench_batchsave: LV_BENCH_FILES (20; 200 for a full run)
# generated 24 MP JPEGs, the recipe "longer" 1600 and saturation 30, written as JPEG
# quality 90 by the tab's save run) beside ImageMagick doing the same on the same
# files in one process, with every core its OpenMP may use:
#   mogrify -path out -resize 1600x1600 -modulate 100,130 -quality 90 *.jpg
# Each side starts every run with an empty output folder (untimed). The photos are
# made once (by our benchmark) and kept in bench-data/batchsave/. Target: ours at
# most 1.0 times the peer's time; peak memory growth at most one decoded source,
# the stage images at the output size and one encoded file.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
mogrify=/usr/bin/mogrify
peer_require bench_batchsave "$mogrify" imagemagick

export LV_BENCH_FILES=${LV_BENCH_FILES:-20}
export LV_BENCH_DIR=$build/bench-data/batchsave-$LV_BENCH_FILES
mkdir -p "$LV_BENCH_DIR"
ours_run bench_batchsave
originals=$LV_BENCH_DIR/originals
out=$work/out

reset_out() {
  rm -rf "$out"
  mkdir -p "$out"
}
mogrify_peer() { "$mogrify" -path "$out" -resize 1600x1600 -modulate 100,130 -quality 90 "$originals"/*.jpg; }

ours=$(ours_ms BM_SaveAll)
peer=$(peer_median_ms --setup reset_out mogrify_peer)

python3 - "$LV_BENCH_FILES" "$work/ours.json" "$ours" "$peer" "$(nproc)" <<'PY'
import json, sys
from benchrow import ratio_row, bound_row
files, ours_json = sys.argv[1], sys.argv[2]
ours, peer = float(sys.argv[3]), float(sys.argv[4])
cores = sys.argv[5]
runs = json.load(open(ours_json))['benchmarks']
def figure(key):
    return max((b[key] for b in runs if b['name'].split('/')[0] == 'BM_SaveAll' and key in b), default=0)
print(f"Saving {files} JPEGs of 24 MP with longer side 1600 and saturation 30 as JPEG 90, {cores} cores, ms (medians)")
print(f"  ours {ours:9.0f}   mogrify {peer:9.0f}   ours/peer {ours / peer:5.2f}  target <= 1.0")
print(f"  peak memory growth {figure('peakMB'):.0f} MB, bound {figure('boundMB'):.0f} MB")
count = int(files)
ratio_row("save run, per file", ours / count, peer / count, "mogrify -resize -modulate, per file")
bound_row("peak memory growth of the save run", figure('peakMB'), "MB", figure('boundMB'))
PY
