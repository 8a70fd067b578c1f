#!/usr/bin/env bash
# Flattening the decorated picture for saving (ours, in process, every core) against
# vips embed adding the same margins (every core, input and output in memory-backed
# files, so its time is the embed and its file handling, not a disk). Also prints the
# flatten's peak memory against the picture's bytes and one paint at fit zoom.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_imageitem vips libvips-tools

ours_run bench_imageitem
peer_shm

python3 - "$work/ours.json" <<'PY' > "$work/sizes.txt"
import json, sys
runs = json.load(open(sys.argv[1]))['benchmarks']
for b in runs:
    if b['name'].startswith('BM_Flatten/') and b['name'].endswith('_median'):
        mp = b['name'].split('/')[1].split('_')[0]
        print(mp, int(b['out_w']), int(b['out_h']))
PY

while read -r mp outw outh; do
  read -r w h < <(photo_size "$mp")
  vips_photo "$mp" "$shm/in.v"
  x=$(( (outw - w) / 2 )); y=$(( (outh - h) / 2 ))
  ms=$(peer_median_ms vips embed "$shm/in.v" "$shm/out.v" "$x" "$y" "$outw" "$outh" --extend background \
         --background "255 255 255 255")
  rm -f "$shm/in.v" "$shm/out.v"
  echo "$mp $ms" >> "$work/vips.txt"
done < "$work/sizes.txt"

python3 - "$work/ours.json" "$work/vips.txt" <<'PY'
import json, sys
from benchrow import ratio_row, bound_row
runs = json.load(open(sys.argv[1]))['benchmarks']
med = {b['name'].replace('_median', '').replace('/real_time', ''): b for b in runs if b['name'].endswith('_median')}
vips = dict(line.split() for line in open(sys.argv[2]))
print(f"{'picture':>8} {'output':>13} {'ours plain':>11} {'ours round':>11} {'vips embed':>11} {'plain/vips':>11} {'round/vips':>11} {'peak':>7} {'fit paint':>10}")
for mp in ('24', '60', '100'):
    plain, rnd, paint = med[f'BM_Flatten/{mp}'], med[f'BM_FlattenRounded/{mp}'], med[f'BM_PaintFit/{mp}']
    v = float(vips[mp])
    out = f"{int(plain['out_w'])}x{int(plain['out_h'])}"
    print(f"{mp + ' MP':>8} {out:>13} {plain['real_time']:9.1f}ms {rnd['real_time']:9.1f}ms {v:9.1f}ms "
          f"{plain['real_time'] / v:11.2f} {rnd['real_time'] / v:11.2f} {plain['peak_x_picture']:6.2f}x "
          f"{paint['real_time']:8.2f}ms")
    ratio_row(f"flatten, {mp} MP", plain['real_time'], v, "vips embed (program)")
    ratio_row(f"flatten with round corners, {mp} MP", rnd['real_time'], v, "vips embed (program)", target=2.0)
    if mp == '100':
        bound_row("flatten peak memory, 100 MP", plain['peak_x_picture'], "x picture", 2.2)
    bound_row(f"paint fitted to the view, {mp} MP", paint['real_time'], "ms", 8)
print("targets: plain/vips <= 1.0, round/vips <= 2.0, 100 MP peak < 2.2x, fit paint <= 8 ms")
PY
