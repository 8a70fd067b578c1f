#!/usr/bin/env bash
# Thumbnail speed, the headline figure: a folder of 200 distinct 24-megapixel JPEGs
# read into a 256-pixel box through IMG::Image with one worker per core, against
# vipsthumbnail on the same folder with the same cores (one single-threaded
# vipsthumbnail process per core, each taking its share of the files). The folder
# is generated once and kept in the build tree (bench-data/), outside the sources.
# vipsthumbnail also writes a small JPEG per file; ours stops at the pixels.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_thumbfolder vipsthumbnail libvips-tools

cores=${LV_BENCH_THREADS:-$(nproc)}
export LV_BENCH_THREADS=$cores
export LV_BENCH_COUNT=${LV_BENCH_COUNT:-200}
export LV_BENCH_FOLDER=${LV_BENCH_FOLDER:-$build/bench-data/jpeg24mp-$LV_BENCH_COUNT}

# The first run makes the folder when it is missing; later runs reuse it.
ours_run bench_thumbfolder
ours=$(ours_ms BM_Folder256Box)

vips=$(peer_vipsthumbnail_ms "$LV_BENCH_FOLDER" "$cores")

python3 - "$ours" "$vips" "$LV_BENCH_COUNT" "$cores" <<'PY'
import sys
from benchrow import ratio_row
ours, vips, count, cores = float(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
print(f"{count} JPEGs of 24 MP into a 256 box on {cores} cores (median of 3)")
print(f"  ours (IMG::Image, one worker per core):      {ours:9.0f} ms  {count / ours * 1000:7.1f} files/s")
print(f"  vipsthumbnail (one process per core):        {vips:9.0f} ms  {count / vips * 1000:7.1f} files/s")
print(f"  ours / vipsthumbnail time ratio: {ours / vips:.2f}  (below 1 means we are faster)")
ratio_row(f"{count} JPEGs of 24 MP into a 256 box", ours, vips, "vipsthumbnail, one process per core")
PY
