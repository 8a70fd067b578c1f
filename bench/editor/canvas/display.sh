#!/usr/bin/env bash
# The editor tab opening a photo (ours: EditorArea::loadImage to the first frame
# painted at fit in a 1920 x 1080 view, in process) and one undo to its frame,
# against vips resize of the same photo to the fitted size (every core, input and
# output in memory-backed files, so its time is the resize and its file handling,
# not a disk). Also prints what opening adds to memory and the tab's first show.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_display vips libvips-tools

ours_run bench_display
peer_shm

python3 - "$work/ours.json" <<'PY' > "$work/scales.txt"
import json, sys
runs = json.load(open(sys.argv[1]))['benchmarks']
for b in runs:
    if b['name'].startswith('BM_OpenToFirstFrame/') and b['name'].endswith('_median'):
        print(b['name'].split('/')[1], b['fit_scale'])
PY

while read -r mp scale; do
  vips_photo "$mp" "$shm/in.v"
  echo "$mp $(peer_median_ms vips resize "$shm/in.v" "$shm/out.v" "$scale")" >> "$work/vips.txt"
  rm -f "$shm/in.v" "$shm/out.v"
done < "$work/scales.txt"

python3 - "$work/ours.json" "$work/vips.txt" <<'PY'
import json, sys
from benchrow import ratio_row, bound_row
runs = json.load(open(sys.argv[1]))['benchmarks']
med = {b['name'].replace('_median', '').replace('/real_time', ''): b for b in runs if b['name'].endswith('_median')}
worst = {}
for b in runs:
    if b.get('run_type') == 'iteration' and b['name'].startswith('BM_OpenToFirstFrame/'):
        mp = b['name'].split('/')[1]
        worst[mp] = max(worst.get(mp, 0), b['open_x_photo'], b['peak_x_photo'])
vips = dict(line.split() for line in open(sys.argv[2]))
print(f"{'photo':>6} {'fit':>6} {'open':>9} {'undo':>9} {'vips':>9} {'open/vips':>10} {'undo/vips':>10} {'memory':>8}")
for mp in ('24', '60', '100'):
    o, u = med[f'BM_OpenToFirstFrame/{mp}'], med[f'BM_UndoToFrame/{mp}']
    v = float(vips[mp])
    print(f"{mp + ' MP':>6} {o['fit_scale']:6.3f} {o['real_time']:7.1f}ms {u['real_time']:7.1f}ms {v:7.1f}ms "
          f"{o['real_time'] / v:10.2f} {u['real_time'] / v:10.2f} {worst[mp]:7.2f}x")
    if mp != '60':
        ratio_row(f"open to first frame, {mp} MP", o['real_time'], v, "vips resize (program)",
                  target=1.0 if mp == '24' else 1.5)
    bound_row(f"memory added by opening, {mp} MP", worst[mp], "x photo", 1.4)
show = [b for b in runs if b['name'].startswith('BM_FirstShow') and b['name'].endswith('_median')][0]
print(f"first show of the tab: {show['real_time']:.1f} ms")
print("memory: the most that opening added (resident and peak) as a multiple of the photo's bytes")
print("targets: open/vips <= 1.0 at 24 MP and <= 1.5 at 100 MP, first show <= 300 ms, memory <= 1.4x")
bound_row("first show of the tab", show['real_time'], "ms", 300)
PY
