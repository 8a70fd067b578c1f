#!/usr/bin/env bash
# The output format option against its peer tools, side by side on one core:
#  - the quality frame's size estimate, a JPEG encode of a 12-megapixel picture at
#    quality 90 in memory, against `cjpeg -quality 90` (the same libjpeg-turbo) on the
#    same pixels as a PPM file; cjpeg's time is per program run, so it also pays for
#    starting, reading the PPM and writing its file;
#  - the backup of 100 24-megapixel JPEGs into the day's backup folder against
#    `cp --preserve=timestamps` of the same files into a folder on the same disk;
#  - the peak memory of the JPEG preview dialog opened on a 24-megapixel photo.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_outputformat cjpeg libjpeg-turbo-progs

core=${LV_BENCH_CORE:-$(( $(nproc) - 1 ))}
one() { taskset -c "$core" "$@"; }
export LV_BENCH_FOLDER="$work/photos"
export LV_BENCH_PPM="$work/picture.ppm"
# Our backups go below the pictures folder of a home of their own.
export HOME="$work/home"
mkdir -p "$HOME/Pictures"

one "$build/bench/bench_outputformat" --benchmark_format=json --benchmark_out="$work/ours.json" \
  --benchmark_out_format=json --benchmark_repetitions=3 >/dev/null
encode=$(ours_ms BM_EstimateEncode12Mp_Q90)
backup=$(ours_ms BM_Backup100x24Mp)

fresh_copy_folder() { rm -rf "$work/copies"; mkdir -p "$work/copies"; sync; }
cjpeg_ms=$(peer_median_ms one cjpeg -quality 90 -outfile "$work/peer.jpg" "$LV_BENCH_PPM")
cp_ms=$(peer_median_ms --setup fresh_copy_folder one cp --preserve=timestamps "$LV_BENCH_FOLDER"/photo-*.jpg "$work/copies/")
peer_bytes=$(stat -c %s "$work/peer.jpg")
our_bytes=$(python3 -c "import json; print(int([b for b in json.load(open('$work/ours.json'))['benchmarks'] if b['name'].startswith('BM_EstimateEncode12Mp_Q90')][0]['bytes']))")
photo_mb=$(python3 -c "import os; print(os.path.getsize('$LV_BENCH_FOLDER/photo-000.jpg') / 1048576)")
peak=$(one "$build/bench/bench_outputformat" --preview-peak)

python3 - "$core" "$encode" "$cjpeg_ms" "$backup" "$cp_ms" "$our_bytes" "$peer_bytes" "$photo_mb" "$peak" <<'PY'
import json, sys
from benchrow import ratio_row, bound_row
core = sys.argv[1]
encode, cjpeg, backup, cp = map(float, sys.argv[2:6])
ours_b, peer_b, photo_mb = int(sys.argv[6]), int(sys.argv[7]), float(sys.argv[8])
peak = json.loads(sys.argv[9])
print(f"Output format option against its peers on core {core} (medians, ms)")
print(f"  JPEG estimate, 12 MP at quality 90:  ours {encode:8.1f}   cjpeg -quality 90 {cjpeg:8.1f}   "
      f"ours/peer {encode / cjpeg:5.2f}  (target <= 1.05)")
print(f"     file sizes: ours {ours_b} bytes, cjpeg {peer_b} bytes")
print(f"  Backup of 100 24 MP JPEGs ({photo_mb:.1f} MB each): ours {backup:8.1f}   cp --preserve=timestamps {cp:8.1f}   "
      f"ours/peer {backup / cp:5.2f}  (target <= 1.0)")
print(f"  JPEG preview of a {peak['photo']} photo (JPEG {peak['jpeg']}, PNG {peak['png']}): "
      f"peak {peak['peak_mb']:.0f} MB, {peak['rss_after_load_mb']:.0f} MB of it before the dialog  (target <= 450 MB)")
ratio_row("JPEG estimate, 12 MP at quality 90", encode, cjpeg, "cjpeg -quality 90", target=1.05)
ratio_row("backup of 100 24 MP JPEGs", backup, cp, "cp --preserve=timestamps")
bound_row(f"JPEG preview of a {peak['photo']} photo, peak memory", peak['peak_mb'], "MB", 450)
PY
