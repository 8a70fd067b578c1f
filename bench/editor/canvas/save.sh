#!/usr/bin/env bash
# Saving an edit (ours: EditorSaver writing a JPEG at quality 95, in process, every
# core) against vips jpegsave Q=95 and ImageMagick convert -quality 95 of the same
# photo on the same cores, all files in memory-backed folders; a 24 MP project with
# three later states saved and read back against vips pngsave and pngload of the same
# four pictures in turn. Also prints the longest GUI stall during the project save
# and what a 100 MP JPEG save adds to memory. LV_BENCH_MP ("24 100" unless set;
# "24 60 100" for a full run) picks the JPEG photo sizes.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_save vips libvips-tools
command -v convert >/dev/null || { echo "save.sh: convert missing (package imagemagick)"; exit 1; }
peer_shm

bench_megapixels 24 100
TMPDIR=$shm ours_run bench_save --benchmark_filter="^BM_SaveJpeg/$megapixels_filter/|^BM_(Save|Load)Project"

# The same pixels for the peers, untimed: raw RGB rows made into vips files.
peer_input() { # WHAT OUT.v
  local w=6000 h=4000
  case $1 in 24|s*) ;; *) read -r w h < <(photo_size "$1") ;; esac
  "$build/bench/bench_save" --export "$shm/in.rgb" "$1"
  vips rawload "$shm/in.rgb" "$2" "$w" "$h" 3
  echo "$w $h" > "$2.size"
}

for mp in $megapixels; do
  peer_input "$mp" "$shm/in.v"
  echo "$mp $(peer_median_ms vips jpegsave "$shm/in.v" "$shm/out.jpg" --Q 95)" >> "$work/vips.txt"
  read -r w h < "$shm/in.v.size"
  echo "$mp $(peer_median_ms convert -size "${w}x${h}" -depth 8 "rgb:$shm/in.rgb" -quality 95 "$shm/out.jpg")" \
    >> "$work/magick.txt"
  rm -f "$shm/in.v" "$shm/in.v.size" "$shm/in.rgb" "$shm/out.jpg"
done

# The project's four pictures, each its own file, saved and then read in turn.
for i in 0 1 2 3; do
  peer_input "$([ "$i" = 0 ] && echo 24 || echo "s$i")" "$shm/p$i.v"
  rm -f "$shm/in.rgb"
done
png_save_all() { for i in 0 1 2 3; do vips pngsave "$shm/p$i.v" "$shm/p$i.png"; done; }
png_load_all() { for i in 0 1 2 3; do vips copy "$shm/p$i.png" "$shm/l$i.v"; done; }
pngsave=$(peer_median_ms png_save_all)
pngload=$(peer_median_ms png_load_all)
rm -f "$shm"/p* "$shm"/l*

python3 - "$work/ours.json" "$work/vips.txt" "$work/magick.txt" "$pngsave" "$pngload" "$megapixels" <<'PY'
import json, sys
from benchrow import ratio_row, bound_row
runs = json.load(open(sys.argv[1]))['benchmarks']
med = {b['name'].replace('_median', '').replace('/real_time', ''): b for b in runs if b['name'].endswith('_median')}
worst_peak = {}
for b in runs:
    if b.get('run_type') == 'iteration' and b['name'].startswith('BM_SaveJpeg/'):
        mp = b['name'].split('/')[1]
        worst_peak[mp] = max(worst_peak.get(mp, 0), b['peak_x_photo'])
vips = dict(line.split() for line in open(sys.argv[2]))
magick = dict(line.split() for line in open(sys.argv[3]))
print(f"{'JPEG q95':>8} {'ours':>9} {'vips':>9} {'convert':>9} {'ours/vips':>10} {'ours/convert':>13} {'memory':>8}")
for mp in sys.argv[6].split():
    o = med[f'BM_SaveJpeg/{mp}']['real_time']
    v, m = float(vips[mp]), float(magick[mp])
    print(f"{mp + ' MP':>8} {o:7.1f}ms {v:7.1f}ms {m:7.1f}ms {o / v:10.2f} {o / m:13.2f} {worst_peak[mp]:7.2f}x")
    ratio_row(f"JPEG q95 save, {mp} MP", o, v, "vips jpegsave Q=95 (program)")
    if mp == '100':
        bound_row("JPEG save memory, 100 MP", worst_peak[mp], "x photo", 2.5)
save, load = med['BM_SaveProject'], med['BM_LoadProject']
ps, pl = float(sys.argv[4]), float(sys.argv[5])
stall = max(b['gui_stall_ms'] for b in runs if b.get('run_type') == 'iteration' and b['name'].startswith('BM_SaveProject'))
print(f"project 24 MP, 4 pictures: save {save['real_time']:.1f} ms vs vips pngsave x4 {ps:.1f} ms "
      f"(ratio {save['real_time'] / ps:.2f}), load {load['real_time']:.1f} ms vs vips pngload x4 {pl:.1f} ms "
      f"(ratio {load['real_time'] / pl:.2f}), file {save['file_mb']:.1f} MB")
print(f"longest GUI stall during the project save: {stall:.0f} ms")
print("memory: the most a JPEG save added (peak resident) as a multiple of the photo's bytes")
print("targets: JPEG ours/vips <= 1.0, project save and load ratios <= 1.0, GUI stall <= 100 ms, memory at 100 MP <= 2.5x")
ratio_row("project 24 MP, 4 pictures, save", save['real_time'], ps, "vips pngsave x 4 (program)")
ratio_row("project 24 MP, 4 pictures, load", load['real_time'], pl, "vips pngload x 4 (program)")
bound_row("longest GUI stall during the project save", stall, "ms", 100)
PY
