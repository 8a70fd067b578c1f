#!/usr/bin/env bash
# Resizing many photos (bench_batchresize: a headless progress dialog with the resize
# worker, the scaling spread over all cores) beside ImageMagick and libvips on the
# same LV_BENCH_FILES (8; 200 for a full run) generated 24 MP JPEGs: the longer side to 1600 px, JPEG
# quality 90, into a subfolder.
#   mogrify        mogrify -path out -resize 1600x1600 -quality 90 (all files, one call)
#   vipsthumbnail  vipsthumbnail --size 1600 -o out/%s.jpg[Q=90] (all files, one call);
#                  it decodes JPEGs at a reduced scale (shrink-on-load), which our
#                  pipeline, decoding every photo whole, does not.
# Each side starts every run with an empty output folder (untimed). The photos are
# made once (by our benchmark) and kept in bench-data/batchresize-<files>/. Target: ours at
# most 1.0 times mogrify's time; peak memory growth at most one decoded source, one
# result and one scratch image.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_batchresize mogrify imagemagick
peer_require bench_batchresize vipsthumbnail libvips-tools

export LV_BENCH_FILES=${LV_BENCH_FILES:-8}
export LV_BENCH_DIR=$build/bench-data/batchresize-$LV_BENCH_FILES
mkdir -p "$LV_BENCH_DIR"
ours_run bench_batchresize
originals=$LV_BENCH_DIR/originals
out=$work/out

reset_out() {
  rm -rf "$out"
  mkdir -p "$out"
}
mogrify_peer() { mogrify -path "$out" -resize 1600x1600 -quality 90 "$originals"/*.jpg; }
vips_peer() { vipsthumbnail --size 1600 -o "$out/%s.jpg[Q=90]" "$originals"/*.jpg; }

ours=$(ours_ms BM_ResizeLonger1600)
magick=$(peer_median_ms --setup reset_out mogrify_peer)
vips=$(peer_median_ms --setup reset_out vips_peer)

python3 - "$LV_BENCH_FILES" "$work/ours.json" "$ours" "$magick" "$vips" <<'PY'
import json, sys
from benchrow import ratio_row, bound_row
files, ours_json = sys.argv[1], sys.argv[2]
ours, magick, vips = (float(v) for v in sys.argv[3:6])
runs = json.load(open(ours_json))['benchmarks']
peak = max((b['peakMB'] for b in runs if b.get('run_type') == 'iteration' and 'peakMB' in b), default=0)
bound = max((b['boundMB'] for b in runs if 'boundMB' in b), default=0)
print(f"Resizing {files} JPEGs of 24 MP to 1600 px on the longer side, quality 90, ms (medians)")
print(f"  {'peer':<15} {'ours':>9} {'peer':>9} {'ours/peer':>9}  target")
print(f"  {'mogrify':<15} {ours:9.0f} {magick:9.0f} {ours / magick:9.2f}  <= 1.0")
print(f"  {'vipsthumbnail':<15} {ours:9.0f} {vips:9.0f} {ours / vips:9.2f}  (reduced-scale decoding)")
print(f"  peak memory growth {peak:.0f} MB, bound {bound:.0f} MB")
count = int(files)
ratio_row("resize to 1600, per file", ours / count, magick / count, "mogrify -resize 1600x1600, per file")
bound_row("resize, peak memory growth", peak, "MB", bound)
PY
