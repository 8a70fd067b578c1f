#!/usr/bin/env bash
# Cold folder scans through the thumbnail engine against vipsthumbnail on the same
# files and cores: LV_BENCH_COUNT (60) camera-like 24-megapixel JPEGs, then
# LV_BENCH_MIX (10) files of each other kind (PNG, DNG with a preview, HEIC, and a
# video, whose peer is ffmpeg taking one frame at 512 pixels), LV_BENCH_HEICS (20)
# 24-megapixel HEICs without a stored thumbnail (decoded whole on both sides); then the warm rescan
# of 10,000 files, and the peak memory of the JPEG scan. Ours is a ThumbnailFolder
# with one worker per core writing rows and quality-80 thumbnails into an empty
# database (bench_folderscan); the peer runs one single-threaded vipsthumbnail
# -s 512 process per core, each taking its share of the files, writing quality-80
# JPEGs. The files are made once and kept in the build tree (bench-data/folderscan/).
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_folderscan vipsthumbnail libvips-tools
command -v ffmpeg >/dev/null || { echo "$(basename "$0"): ffmpeg missing (package ffmpeg)"; exit 1; }
command -v heif-enc >/dev/null || { echo "$(basename "$0"): heif-enc missing (package libheif-examples)"; exit 1; }

cores=$(nproc)
export LV_BENCH_COUNT=${LV_BENCH_COUNT:-60}
export LV_BENCH_MIX=${LV_BENCH_MIX:-10}
export LV_BENCH_HEICS=${LV_BENCH_HEICS:-20}
(( LV_BENCH_COUNT >= LV_BENCH_HEICS )) || LV_BENCH_COUNT=$LV_BENCH_HEICS
export LV_BENCH_FOLDER=${LV_BENCH_FOLDER:-$build/bench-data/folderscan}

LV_BENCH_MAKE_ONLY=1 "$build/bench/bench_folderscan"
# HEIC files with a stored thumbnail of 640 pixels, from the first JPEGs.
for (( i = 0; i < LV_BENCH_MIX; i++ )); do
  name=$(printf 'IMG_%05d' "$i")
  [ -s "$LV_BENCH_FOLDER/heic/$name.heic" ] || echo "$name"
done | xargs -r -P "$cores" -I{} heif-enc -q 80 -t 640 -o "$LV_BENCH_FOLDER/heic/{}.heic" "$LV_BENCH_FOLDER/jpeg/{}.jpg" >/dev/null
# And without one, as many cameras and phones write them.
for (( i = 0; i < LV_BENCH_HEICS; i++ )); do
  name=$(printf 'IMG_%05d' "$i")
  [ -s "$LV_BENCH_FOLDER/heicwhole/$name.heic" ] || echo "$name"
done | xargs -r -P "$cores" -I{} heif-enc -q 80 -o "$LV_BENCH_FOLDER/heicwhole/{}.heic" "$LV_BENCH_FOLDER/jpeg/{}.jpg" >/dev/null

# ours BENCH: one of our benchmarks into $work/<BENCH>.json, on an empty database.
ours() {
  rm -rf "$work/data"
  mkdir -p "$work/data"
  XDG_DATA_HOME="$work/data" "$build/bench/bench_folderscan" --benchmark_filter="^$1/" --benchmark_format=json \
    --benchmark_out="$work/$1.json" --benchmark_out_format=json >/dev/null
}

mkdir -p "$work/out"
vips() {
  local n
  n=$(find "$1" -type f | wc -l)
  find "$1" -type f -print0 | sort -z |
    VIPS_CONCURRENCY=1 xargs -0 -P "$cores" -n $(( (n + cores - 1) / cores )) \
      vipsthumbnail -s 512 -o "$work/out/%s.jpg[Q=80]"
}
frame() {
  find "$1" -type f -print0 | sort -z |
    xargs -0 -P "$cores" -I{} ffmpeg -v error -nostdin -threads 1 -i {} -frames:v 1 -vf scale=512:-2 -q:v 4 -y \
      "$work/out/frame-$RANDOM$RANDOM.jpg"
}

# Each kind: ours, then the peer right after it, so both see the same machine.
rows=()
for row in "jpeg BM_ColdScanJpeg vips 1.0" "png BM_ColdScanPng vips 1.0" "dng BM_ColdScanDng vips 0.3" \
           "heic BM_ColdScanHeic vips 0.3" "heicwhole BM_ColdScanHeicWhole vips 1.0" "video BM_ColdScanVideo frame -"; do
  set -- $row
  ours "$2"
  rows+=("$1 $2 $(peer_median_ms "$3" "$LV_BENCH_FOLDER/$1") $3 $4")
done
ours BM_WarmRescan

python3 - "$work" "$cores" "${rows[@]}" <<'PY'
import glob, json, sys
from benchrow import ratio_row, bound_row
runs = {}
for path in glob.glob(f"{sys.argv[1]}/BM_*.json"):
    for b in json.load(open(path))['benchmarks']:
        runs[b['name'].split('/')[0]] = b
cores = sys.argv[2]
tools = {'vips': 'vipsthumbnail -s 512', 'frame': 'ffmpeg -frames:v 1'}
print(f"Cold folder scans on {cores} cores, ms: ours (rows and thumbnails written; mean of 3 after a warm-up) "
      f"against the peer (median of 5 after a warm-up)")
print(f"  {'kind':<9} {'files':>5} {'ours':>9} {'peer':>9}  {'peer tool':<22} {'ours/peer':>9}  target")
for row in sys.argv[3:]:
    kind, bench, peer, tool, target = row.split()
    run = runs[bench]
    ours, peer = run['real_time'], float(peer)
    goal = f"<= {target}" if target != '-' else ''
    print(f"  {kind:<9} {int(run['files']):5d} {ours:9.1f} {peer:9.1f}  {tools[tool]:<22} {ours / peer:9.2f}  {goal}")
    if target != '-':
        label = 'heic files without a stored thumbnail' if kind == 'heicwhole' else f"{kind} files"
        ratio_row(f"cold scan of {int(run['files'])} {label}", ours, peer, tools[tool], target=float(target))
warm = runs['BM_WarmRescan']
print(f"Warm rescan of {int(warm['files'])} files with current rows: {warm['real_time']:.0f} ms (target below 1000 ms)")
print(f"Peak memory of the cold JPEG scan (whole process): {runs['BM_ColdScanJpeg'].get('peak_mb', 0):.0f} MB "
      f"(target below 250 MB)")
bound_row(f"warm rescan of {int(warm['files'])} files", warm['real_time'], "ms", 1000)
bound_row("peak memory of the cold JPEG scan", runs['BM_ColdScanJpeg'].get('peak_mb', 0), "MB", 250)
PY
