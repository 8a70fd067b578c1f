#!/usr/bin/env bash
# A thumbnail strip of 1,000 generated photos under Xvfb (bench_strip), its photos
# and media database in memory:
#   the time until the cells in sight show thumbnails on an empty database, beside
#   one `vipsthumbnail -s 512` process making thumbnails of the same files, both on
#   the same core (LV_BENCH_CORE, by default the last; target at most 1.0 times);
#   the longest viewport paint while the strip scrolls over decoded thumbnails
#   (target at most 8 ms).
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_strip vipsthumbnail libvips-tools
command -v xvfb-run >/dev/null || { echo "$(basename "$0"): xvfb-run missing (package xvfb)"; exit 1; }

peer_shm
core=${LV_BENCH_CORE:-$(( $(nproc) - 1 ))}
export LV_BENCH_FOLDER=$shm/photos
export LV_BENCH_VISIBLE=$work/visible.txt
export XDG_DATA_HOME=$shm/data
export VIPS_CONCURRENCY=1
one() { taskset -c "$core" "$@"; }

LV_BENCH_MAKE_ONLY=1 "$build/bench/bench_strip"
xvfb-run -a -s "-screen 0 1600x400x24" env QT_QPA_PLATFORM=xcb taskset -c "$core" "$build/bench/bench_strip" \
  --benchmark_filter=BM_ColdVisible --benchmark_format=json --benchmark_out="$work/cold.json" \
  --benchmark_out_format=json >/dev/null
mapfile -t visible < "$LV_BENCH_VISIBLE"
mkdir -p "$work/out"
peer=$(peer_median_ms one vipsthumbnail -s 512 -o "$work/out/%s.jpg[Q=80]" "${visible[@]}")
xvfb-run -a -s "-screen 0 1600x400x24" env QT_QPA_PLATFORM=xcb "$build/bench/bench_strip" \
  --benchmark_filter=BM_ScrollPaint --benchmark_format=json --benchmark_out="$work/scroll.json" \
  --benchmark_out_format=json >/dev/null

python3 - "$work" "$peer" "$core" <<'PY'
import json, statistics, sys
from benchrow import ratio_row, bound_row
work, peer, core = sys.argv[1], float(sys.argv[2]), sys.argv[3]
cold = [b for b in json.load(open(f"{work}/cold.json"))['benchmarks'] if b['name'].startswith('BM_ColdVisible')]
ours = statistics.median(b['real_time'] for b in cold)
scroll = json.load(open(f"{work}/scroll.json"))['benchmarks'][0]
print(f"Thumbnail strip of 1,000 photos, {int(cold[0]['visible'])} cells in sight, one core ({core}):")
print(f"  thumbnails in sight on an empty database: ours {ours:.0f} ms, vipsthumbnail -s 512 {peer:.0f} ms, "
      f"ours/peer {ours / peer:.2f} (target <= 1.0)")
print(f"  viewport paint while scrolling: longest {scroll['max_ms']:.2f} ms (target <= 8 ms), "
      f"99th percentile {scroll['p99_ms']:.2f} ms, mean {scroll['mean_ms']:.2f} ms over {int(scroll['paints'])} paints")
ratio_row("strip thumbnails in sight on an empty database", ours, peer, "vipsthumbnail -s 512")
bound_row("strip viewport paint while scrolling, longest", scroll['max_ms'], "ms", 8)
PY
