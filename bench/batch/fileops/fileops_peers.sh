#!/usr/bin/env bash
# The viewer's batch file operations (bench_batchfileops: a headless progress dialog
# with its worker thread) beside the usual tools on the same LV_BENCH_FILES (10; 200
# for a full run)
# generated 24 MP JPEGs with Exif and GPS:
#   rotate 90       jpegtran -copy all -rotate 90 into a temporary file and mv, per file
#   rating          one exiv2 -M"set Exif.Image.Rating 4" over all files
#   capture time    one exiv2 call setting both capture-time fields over all files
#   delete GPS      one exiv2 call deleting the GPS fields over all files
#   duplicate       cp -p of each file beside it
# Each side starts every run from the generated originals (untimed). The photos are
# made once (by our benchmark) and kept in bench-data/batchfileops-<files>/. Target:
# ours at most 1.0 times the peer's time (the rows give both per file); peak memory
# growth at most two file sizes plus one decoded image.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_batchfileops jpegtran libjpeg-turbo-progs
peer_require bench_batchfileops exiv2 exiv2

export LV_BENCH_FILES=${LV_BENCH_FILES:-10}
export LV_BENCH_DIR=$build/bench-data/batchfileops-$LV_BENCH_FILES
mkdir -p "$LV_BENCH_DIR"
ours_run bench_batchfileops
originals=$LV_BENCH_DIR/originals
peer_dir=$work/peer

reset_peer() {
  rm -rf "$peer_dir"
  mkdir -p "$peer_dir"
  cp -p "$originals"/*.jpg "$peer_dir"/
}
rotate_peer() {
  for f in "$peer_dir"/*.jpg; do
    jpegtran -copy all -rotate 90 -outfile "$f.tmp" "$f" && mv "$f.tmp" "$f"
  done
}
rating_peer() { exiv2 -M"set Exif.Image.Rating 4" mo "$peer_dir"/*.jpg; }
time_peer() {
  exiv2 -M"set Exif.Photo.DateTimeOriginal 2017:11:20 15:05:09" \
        -M"set Exif.Photo.DateTimeDigitized 2017:11:20 15:05:09" mo "$peer_dir"/*.jpg
}
gps_peer() {
  exiv2 -M"del Exif.GPSInfo.GPSLatitudeRef" -M"del Exif.GPSInfo.GPSLatitude" \
        -M"del Exif.GPSInfo.GPSLongitudeRef" -M"del Exif.GPSInfo.GPSLongitude" mo "$peer_dir"/*.jpg
}
duplicate_peer() {
  for f in "$peer_dir"/*.jpg; do
    cp -p "$f" "${f%.jpg} (1).jpg"
  done
}

rows=()
for row in "BM_Rotate90 rotate_peer" "BM_Rating rating_peer" "BM_CaptureTime time_peer" \
           "BM_DeleteGps gps_peer" "BM_Duplicate duplicate_peer"; do
  set -- $row
  rows+=("$1 $(ours_ms "$1") $(peer_median_ms --setup reset_peer "$2")")
done

python3 - "$LV_BENCH_FILES" "$work/ours.json" "${rows[@]}" <<'PY'
import json, sys
from benchrow import ratio_row, bound_row
files, ours_json = sys.argv[1], sys.argv[2]
runs = json.load(open(ours_json))['benchmarks']
memory = {}
for b in runs:
    name = b['name'].split('/')[0]
    if b.get('run_type') == 'iteration' and 'peakMB' in b:
        memory[name] = (max(memory.get(name, (0, 0))[0], b['peakMB']), b['boundMB'])
peers = {'BM_Rotate90': 'jpegtran + mv', 'BM_Rating': 'exiv2', 'BM_CaptureTime': 'exiv2',
         'BM_DeleteGps': 'exiv2', 'BM_Duplicate': 'cp -p'}
print(f"Batch file operations over {files} JPEGs of 24 MP, ms (medians): ours against the peer tool")
print(f"  {'operation':<15} {'peer':<14} {'ours':>9} {'peer':>9} {'ours/peer':>9}  target  {'peak MB':>8} {'bound MB':>9}")
for row in sys.argv[3:]:
    name, ours, peer = row.split()
    peak, bound = memory.get(name, (0, 0))
    print(f"  {name[3:]:<15} {peers[name]:<14} {float(ours):9.0f} {float(peer):9.0f} "
          f"{float(ours) / float(peer):9.2f}  <= 1.0  {peak:8.0f} {bound:9.0f}")
    ratio_row(f"{name[3:]}, per file", float(ours) / int(files), float(peer) / int(files), peers[name] + ", per file")
    bound_row(f"{name[3:]}, peak memory growth", peak, "MB", bound)
PY
