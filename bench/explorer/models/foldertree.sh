#!/usr/bin/env bash
# The folder tree model (bench_foldertree) beside find listing the subfolders of the
# same folders: a folder of 5,000 subfolders, a folder of 10,000 files and 10
# subfolders, and the 12 folders a deep lookup reads (one find with every folder as
# a starting point). Ours runs on the GUI thread and also takes each folder's icon,
# attributes and natural order; find only prints the names. The folders are made
# once in the build tree (bench-data/foldertree/).
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_foldertree find findutils

export LV_BENCH_FOLDER=${LV_BENCH_FOLDER:-$build/bench-data/foldertree}
LV_BENCH_MAKE_ONLY=1 "$build/bench/bench_foldertree"
folder=$(cd "$LV_BENCH_FOLDER" && pwd -P)

deep=("$folder/deep")
path="$folder/deep"
for level in $(seq 1 11); do
  path="$path/level $level"
  deep+=("$path")
done

ours_run bench_foldertree
wide_ours=$(ours_ms BM_ExpandWideFolder)
files_ours=$(ours_ms BM_ExpandFileFolder)
deep_ours=$(ours_ms BM_DeepLookup)
wide_peer=$(peer_median_ms find "$folder/wide" -mindepth 1 -maxdepth 1 -type d)
files_peer=$(peer_median_ms find "$folder/files" -mindepth 1 -maxdepth 1 -type d)
deep_peer=$(peer_median_ms find "${deep[@]}" -mindepth 1 -maxdepth 1 -type d)

python3 - "$wide_ours" "$wide_peer" "$files_ours" "$files_peer" "$deep_ours" "$deep_peer" <<'PY'
import sys
from benchrow import bound_row
v = [float(x) for x in sys.argv[1:]]
print("Folder tree: median milliseconds on the GUI thread, beside find on the same folders")
print(f"  {'case':<34} {'ours':>8} {'find':>8} {'ours/find':>10}  target")
for name, ours, peer, target in (("expand 5,000 subfolders", v[0], v[1], 100),
                                 ("expand 10,000 files, 10 folders", v[2], v[3], 10),
                                 ("non-exact lookup 12 levels deep", v[4], v[5], 10)):
    print(f"  {name:<34} {ours:8.2f} {peer:8.2f} {ours / peer:10.2f}  <= {target} ms")
    bound_row(f"{name}, on the GUI thread", ours, "ms", target)
PY
