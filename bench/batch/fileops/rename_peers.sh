#!/usr/bin/env bash
# Renaming many files by their capture time: bench_batchrename (the rename list
# reads every capture time, then the progress dialog's worker thread renames the
# files by a date, time and serial rule) beside one exiv2 call that reads the
# capture time of every file and renames it by the date and time
# (exiv2 -r '%Y%m%d-%H%M%S' rename), over the same LV_BENCH_FILES (500; 2000 for a
# full run) small generated JPEGs. Each side starts every run from the generated
# originals (untimed); the photos are made once (by our benchmark) and kept in
# bench-data/batchrename-<files>/. Target: ours at most 1.0 times the peer's time
# (the row gives both per file). Also
# prints the time our list takes to recompute 10,000 new names after a rule change
# (target under 50 ms).
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_batchrename exiv2 exiv2

export LV_BENCH_FILES=${LV_BENCH_FILES:-500}
export LV_BENCH_DIR=$build/bench-data/batchrename-$LV_BENCH_FILES
mkdir -p "$LV_BENCH_DIR"
ours_run bench_batchrename
originals=$LV_BENCH_DIR/originals
peer_dir=$work/peer

reset_peer() {
  rm -rf "$peer_dir"
  mkdir -p "$peer_dir"
  cp -p "$originals"/*.jpg "$peer_dir"/
}
rename_peer() { exiv2 -r '%Y%m%d-%H%M%S' rename "$peer_dir"/*.jpg; }

ours=$(ours_ms BM_AddAndRename)
peer=$(peer_median_ms --setup reset_peer rename_peer)
reset_peer
rename_peer >/dev/null 2>&1
renamed=$(find "$peer_dir" -name '2022*.jpg' | wc -l)
rule=$(ours_ms BM_RuleChange)

python3 - "$LV_BENCH_FILES" "$ours" "$peer" "$renamed" "$rule" <<'PY'
import sys
from benchrow import ratio_row, bound_row
files, ours, peer, renamed, rule = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), sys.argv[4], float(sys.argv[5])
print(f"Renaming {files} JPEGs by their capture time, ms (medians): ours against exiv2 ({renamed} renamed by exiv2)")
print(f"  {'operation':<22} {'ours':>9} {'peer':>9} {'ours/peer':>9}  target")
print(f"  {'add and rename':<22} {ours:9.0f} {peer:9.0f} {ours / peer:9.2f}  <= 1.0")
print(f"  {'10,000 names, new rule':<22} {rule:9.1f} {'':>9} {'':>9}  < 50 ms")
ratio_row("add and rename, per file", ours / int(files), peer / int(files), "exiv2 rename, per file")
bound_row("10,000 names, new rule", rule, "ms", 50)
PY
