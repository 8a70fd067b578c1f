#!/usr/bin/env bash
# The viewer's Rotate Right of a camera's 24-megapixel photo (bench_turntag, with a
# camera's tags, maker note, position and thumbnail): one whose turn goes into its
# orientation tag (6001 x 4001), and one whose coefficients turn (6000 x 4000), side
# by side with the tree before: LV_BENCH_MAIN_BUILD names the build folder of a tree
# without the change measured, with this benchmark built in it (bench_turntag.cpp and
# its line in bench.cmake copied there). The two run in turns, three rounds each, on
# the same core; the turn by the tag is to take at most the tree before's time, the
# turn of the coefficients at most 1.05 times it (the median of the rounds' means).
# Without it, ours alone against bounds of their own, 150 and 1500 ms.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
main=${LV_BENCH_MAIN_BUILD:-}
[ -x "$build/bench/bench_turntag" ] || { echo "turntag.sh: build the tree first ($build/bench/bench_turntag missing)"; exit 1; }
if [ -n "$main" ] && [ ! -x "$main/bench/bench_turntag" ]; then
  echo "turntag.sh: no build to compare with at $main (bench_turntag missing)"
  exit 1
fi
pin=(taskset -c "${LV_BENCH_CPU:-$(bench_cores 1)}")

# turn SIDE ROUND: one run of the build SIDE (ours or main) into $work/SIDE-ROUND.json.
turn() {
  local dir
  dir=$([ "$1" = ours ] && echo "$build" || echo "$main")
  "${pin[@]}" "$dir/bench/bench_turntag" --benchmark_format=json --benchmark_out="$work/$1-$2.json" \
    --benchmark_out_format=json >/dev/null
}
for round in 1 2 3; do
  turn ours "$round"
  [ -z "$main" ] || turn main "$round"
done

# median SIDE BENCHMARK: the median over the rounds of one side's mean turn (ms).
median() {
  python3 - "$work" "$1" "$2" <<'PY'
import glob, json, statistics, sys
work, side, name = sys.argv[1:]
times = [b['real_time'] for path in sorted(glob.glob(f'{work}/{side}-*.json'))
         for b in json.load(open(path))['benchmarks'] if b['name'].startswith(name)]
print(statistics.median(times))
PY
}
# row NAME BENCHMARK TARGET BOUND: the row of one benchmark.
row() {
  local ours before
  ours=$(median ours "$2")
  if [ -n "$main" ]; then
    before=$(median main "$2")
    printf '%s: ours %.1f ms, the tree before %.1f ms\n' "$1" "$ours" "$before"
    bench_ratio "$1" "$ours" "$before" 'the tree before' "$3"
  else
    printf '%s: ours %.1f ms\n' "$1" "$ours"
    bench_bound "$1" "$ours" ms "$4"
  fi
}
row '24 MP photo turned by its orientation tag' BM_TurnByTagOf24MpPhoto 1 150
row '24 MP photo turned on its coefficients' BM_TurnByCoefficientsOf24MpPhoto 1.05 1500
