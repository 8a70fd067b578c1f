#!/usr/bin/env bash
# The save in place of a 24 MP photo (bench_saveinplace) against the same benchmark
# built from the tree before a change of the file layer, its build folder given as
# LV_PEER_BUILD (that tree with this benchmark added): the two programs run in
# turns, LV_BENCH_RUNS (5) times each, and their medians are compared, so that the
# disk's drift falls on both. Target: ours at most 1.05 times the tree before.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer=${LV_PEER_BUILD:?"LV_PEER_BUILD: the build folder of the tree to compare with"}
[ -x "$build/bench/bench_saveinplace" ] || { echo "build the tree first"; exit 1; }
[ -x "$peer/bench/bench_saveinplace" ] || { echo "$peer/bench/bench_saveinplace missing"; exit 1; }
runs=${LV_BENCH_RUNS:-5}

# one BUILD: the mean milliseconds of one save in place by that build's benchmark.
one() {
  TMPDIR=$work "$1/bench/bench_saveinplace" --benchmark_format=json 2>/dev/null |
    python3 -c 'import json,sys; print(json.load(sys.stdin)["benchmarks"][0]["real_time"])'
}
median() { printf '%s\n' "$@" | sort -g | sed -n "$(( ($# + 1) / 2 ))p"; }

mine=() theirs=()
for (( r = 0; r < runs; r++ )); do
  mine+=("$(one "$build")")
  theirs+=("$(one "$peer")")
done
bench_ratio "24 MP photo saved in place" "$(median "${mine[@]}")" "$(median "${theirs[@]}")" \
  "the tree before" 1.05
