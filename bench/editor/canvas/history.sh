#!/usr/bin/env bash
# The undo history session of bench_history (40 inverts and state edits, undo to the
# start, redo to the end) on 24, 60 and 100 MP photos: peak memory, snapshots held,
# undo and redo latency, and one replayed invert step against vips invert of the same
# photo (every core, input and output in memory-backed files, so its time is the
# invert and its file handling, not a disk). LV_BENCH_MP ("24" unless set; "24 60
# 100" for a full run) picks the photo sizes.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_history vips libvips-tools

bench_megapixels 24
ours_run bench_history --benchmark_filter="^BM_HistorySession/$megapixels_filter/"
peer_shm
for mp in $megapixels; do
  vips_photo "$mp" "$shm/in.v"
  echo "$mp $(peer_median_ms vips invert "$shm/in.v" "$shm/out.v")" >> "$work/vips.txt"
  rm -f "$shm/in.v" "$shm/out.v"
done

python3 - "$work/ours.json" "$work/vips.txt" "$megapixels" <<'PY'
import json, sys
from benchrow import ratio_row, bound_row
runs = json.load(open(sys.argv[1]))['benchmarks']
med = {b['name'].split('/')[1]: b for b in runs if b['name'].endswith('_median')}
worst = {}
for b in runs:
    if b.get('run_type') == 'iteration':
        mp = b['name'].split('/')[1]
        worst[mp] = max(worst.get(mp, 0), b['peak_MiB'])
vips = dict(line.split() for line in open(sys.argv[2]))

def ms(v):
    return '  n/a' if v < 0 else f"{v:6.3f}"

print(f"{'photo':>6} {'peak':>7} {'1G+3x':>7} {'target':>7} {'kept':>5} "
      f"{'undo kept med/max':>18} {'undo replay med/max':>20} {'redo replay med/max':>20} "
      f"{'step':>7} {'vips':>7} {'step/vips':>9}")
for mp in sys.argv[3].split():
    b = med[mp]
    v = float(vips[mp])
    print(f"{mp + ' MP':>6} {worst[mp]:6.0f}M {b['budget3_MiB']:6.0f}M {b['target_MiB']:6.0f}M {int(b['snapshots']):5d} "
          f"{ms(b['undo_kept_med'])} /{ms(b['undo_kept_max'])} ms "
          f"{b['undo_replay_med']:7.1f} /{b['undo_replay_max']:7.1f} ms "
          f"{b['redo_replay_med']:7.1f} /{b['redo_replay_max']:7.1f} ms "
          f"{b['step_med']:5.1f}ms {v:5.1f}ms {b['step_med'] / v:9.2f}")
    bound_row(f"peak memory of the session, {mp} MP", worst[mp], "MiB", b['target_MiB'])
    if b['undo_kept_max'] >= 0:
        bound_row(f"undo of a kept state, longest, {mp} MP", b['undo_kept_max'], "ms", 5)
    ratio_row(f"replayed invert step, {mp} MP", b['step_med'], v, "vips invert (program)", target=1.2)
print("peak: worst of the repetitions; latencies and step: medians of the repetitions")
print("targets: peak <= 1 GiB + 4 x photo + 200 MiB, undo kept max <= 5 ms, step/vips <= 1.2")
PY
