#!/usr/bin/env bash
# A folder of 100 distinct 24-megapixel JPEGs in the main window on an empty media
# database (bench_openonfile), every thumbnail brought up to date: the program handed
# one of the files (the loupe shows it) against the same folder opened from the viewer
# tab, alternated over three rounds in one run (target: at most 1.2 times the tab);
# vipsthumbnail on the same files and cores (one single-threaded process per core) as
# a reference. The folder is generated once in the build tree (bench-data/, shared with
# bench/common/image/thumbfolder.sh when LV_BENCH_COUNT is the same); LV_BENCH_CORES
# ("0-7", say) pins both sides to those cores.
set -euo pipefail
source "$(dirname "$0")/../peer.bash"
peer_require bench_openonfile vipsthumbnail libvips-tools

export LV_BENCH_COUNT=${LV_BENCH_COUNT:-100}
export LV_BENCH_FOLDER=${LV_BENCH_FOLDER:-$build/bench-data/jpeg24mp-$LV_BENCH_COUNT}
pin=()
cores=$(nproc)
if [ -n "${LV_BENCH_CORES:-}" ]; then
  pin=(taskset -c "$LV_BENCH_CORES")
  cores=$("${pin[@]}" nproc)
fi

QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 "${pin[@]}" "$build/bench/bench_openonfile" --benchmark_format=json \
  --benchmark_out="$work/ours.json" --benchmark_out_format=json >/dev/null

vips=$(peer_vipsthumbnail_ms "$LV_BENCH_FOLDER" "$cores" "${pin[@]}")

python3 - "$work/ours.json" "$vips" "$LV_BENCH_COUNT" "$cores" <<'PY'
import json, statistics, sys
runs = json.load(open(sys.argv[1]))['benchmarks']
vips, count, cores = float(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
def of(name):
    return [b for b in runs if b['name'].split('/')[0] == name]
onfile = statistics.median(b['real_time'] for b in of('BM_OpenedOnFile'))
tab = statistics.median(b['real_time'] for b in of('BM_OpenedFromTab'))
shown = statistics.median(b['shown_ms'] for b in of('BM_OpenedOnFile'))
ahead = statistics.median(b['ahead_ms'] for b in of('BM_OpenedOnFile'))
print(f"Folder of {count} JPEGs of 24 MP, every thumbnail up to date on an empty media database, "
      f"{cores} cores (median of 3, alternated):")
print(f"  opened on one file (the loupe shows it after {shown:.0f} ms, its neighbours after {ahead:.0f} ms): "
      f"{onfile:7.0f} ms")
print(f"  opened from the viewer tab:                      {tab:7.0f} ms")
print(f"  vipsthumbnail -s 256, one process per core:      {vips:7.0f} ms (reference)")
print(f"  opened on one file / opened from the tab: ours {onfile:.0f} ms, the tab {tab:.0f} ms, "
      f"ours / peer = {onfile / tab:.2f} (target 1.2)")
from benchrow import ratio_row
ratio_row(f"folder of {count} JPEGs opened on one file", onfile, tab, "the same folder opened from the viewer tab",
          target=1.2)
PY
