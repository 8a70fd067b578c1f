#!/usr/bin/env bash
# Opening a tool on a 24, 60 and 100 MP photo until its first preview (ours: the
# property box showing the tool, the photo reduced to a 2880 x 1800 screen and one
# light run on the reduced copy, in process) against vips resize of the same photo
# to the same reduced size (every core, input and output in memory-backed files, so
# its time is the resize and its file handling, not a disk). Also prints what one
# apply at full size adds to memory, as a multiple of the photo's bytes.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_propertywidget vips libvips-tools

ours_run bench_propertywidget
peer_shm

python3 - "$work/ours.json" <<'PY' > "$work/scales.txt"
import json, sys
runs = json.load(open(sys.argv[1]))['benchmarks']
for b in runs:
    if b['name'].startswith('BM_OpenToFirstPreview/') and b['name'].endswith('_median'):
        print(b['name'].split('/')[1], b['scale'], int(b['preview_w']), int(b['preview_h']))
PY

while read -r mp scale pw ph; do
  vips_photo "$mp" "$shm/in.v"
  echo "$mp $(peer_median_ms vips resize "$shm/in.v" "$shm/out.v" "$scale")" >> "$work/vips.txt"
  rm -f "$shm/in.v" "$shm/out.v"
done < "$work/scales.txt"

python3 - "$work/ours.json" "$work/vips.txt" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))['benchmarks']
med = {b['name'].replace('_median', '').replace('/real_time', '').split('/iterations')[0]: b
       for b in runs if b['name'].endswith('_median')}
worst = {}
for b in runs:
    if b.get('run_type') == 'iteration' and b['name'].startswith('BM_ApplyFullSize/'):
        mp = b['name'].split('/')[1]
        worst[mp] = max(worst.get(mp, 0), b['apply_peak_x_photo'])
vips = dict(line.split() for line in open(sys.argv[2]))
from benchrow import ratio_row, bound_row
print(f"{'photo':>6} {'preview':>11} {'open':>9} {'vips':>9} {'open/vips':>10} {'apply':>9} {'apply mem':>10}")
for mp in ('24', '60', '100'):
    o, a = med[f'BM_OpenToFirstPreview/{mp}'], med[f'BM_ApplyFullSize/{mp}']
    v = float(vips[mp])
    size = f"{int(o['preview_w'])}x{int(o['preview_h'])}"
    print(f"{mp + ' MP':>6} {size:>11} {o['real_time']:7.1f}ms {v:7.1f}ms {o['real_time'] / v:10.2f} "
          f"{a['real_time']:7.1f}ms {worst[mp]:9.2f}x")
    ratio_row(f"open to first preview, {mp} MP", o['real_time'], v, "vips resize (program)")
    bound_row(f"memory one apply added, {mp} MP", worst[mp], "x photo", 1.0)
print("apply mem: the most one apply added above the open tool, as a multiple of the photo's bytes")
print("targets: open/vips <= 1.0; apply mem <= 1.0x (one full-size result beyond the history)")
PY
