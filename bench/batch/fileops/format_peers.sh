#!/usr/bin/env bash
# Changing the format of many photos and cutting them into tiles (bench_batchformat:
# a headless progress dialog with the format or split worker) beside libvips and
# ImageMagick on the same LV_BENCH_FILES (2; 200 for a full run) generated 24 MP JPEGs, into a
# subfolder; each peer runs once per file, as a batch does, and may use every core:
#   PNG    vips copy in.jpg out.png[compression=6]   (zlib level 6, our encoder's default)
#   TIFF   vips copy in.jpg out.tif
#   split  convert in.jpg -crop 2x2@ +repage -quality 90 out-%03d.jpg
# Each side starts every run with an empty output folder (untimed). The photos are
# made once (by our benchmark) and kept in bench-data/batchformat-<files>/. Target:
# ours at most 1.0 times the peer's time (the rows give both per file); peak memory
# growth at most one decoded source and one encoded output.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_batchformat vips libvips-tools
# The real convert of the package, whatever else is found first on the path.
magick_convert=/usr/bin/convert
peer_require bench_batchformat "$magick_convert" imagemagick

export LV_BENCH_FILES=${LV_BENCH_FILES:-2}
export LV_BENCH_DIR=$build/bench-data/batchformat-$LV_BENCH_FILES
mkdir -p "$LV_BENCH_DIR"
ours_run bench_batchformat
originals=$LV_BENCH_DIR/originals
out=$work/out

reset_out() {
  rm -rf "$out"
  mkdir -p "$out"
}
png_peer() { for f in "$originals"/*.jpg; do vips copy "$f" "$out/$(basename "$f" .jpg).png[compression=6]"; done; }
tiff_peer() { for f in "$originals"/*.jpg; do vips copy "$f" "$out/$(basename "$f" .jpg).tif"; done; }
split_peer() {
  for f in "$originals"/*.jpg; do
    "$magick_convert" "$f" -crop 2x2@ +repage -quality 90 "$out/$(basename "$f" .jpg)-%03d.jpg"
  done
}

png_ours=$(ours_ms BM_FormatPng)
tiff_ours=$(ours_ms BM_FormatTiff)
split_ours=$(ours_ms BM_Split2x2)
png=$(peer_median_ms --setup reset_out png_peer)
tiff=$(peer_median_ms --setup reset_out tiff_peer)
split=$(peer_median_ms --setup reset_out split_peer)

python3 - "$LV_BENCH_FILES" "$work/ours.json" "$png_ours" "$png" "$tiff_ours" "$tiff" "$split_ours" "$split" <<'PY'
import json, sys
from benchrow import ratio_row, bound_row
files, ours_json = sys.argv[1], sys.argv[2]
png_ours, png, tiff_ours, tiff, split_ours, split = (float(v) for v in sys.argv[3:9])
runs = json.load(open(ours_json))['benchmarks']
def figure(name, key):
    return max((b[key] for b in runs if b['name'].split('/')[0] == name and key in b), default=0)
print(f"Converting and splitting {files} JPEGs of 24 MP, ms (medians)")
print(f"  {'run':<22} {'ours':>9} {'peer':>9} {'ours/peer':>9}  target  peakMB boundMB")
for label, name, ours, peer in (("PNG / vips copy", "BM_FormatPng", png_ours, png),
                                ("TIFF / vips copy", "BM_FormatTiff", tiff_ours, tiff),
                                ("2 x 2 JPEG / convert", "BM_Split2x2", split_ours, split)):
    print(f"  {label:<22} {ours:9.0f} {peer:9.0f} {ours / peer:9.2f}  <= 1.0  "
          f"{figure(name, 'peakMB'):6.0f} {figure(name, 'boundMB'):7.0f}")
    count = int(files)
    ratio_row(f"{label.split(' / ')[0]}, per file", ours / count, peer / count, label.split(' / ')[1] + ", per file")
    bound_row(f"{label.split(' / ')[0]}, peak memory growth", figure(name, 'peakMB'), "MB", figure(name, 'boundMB'))
PY
