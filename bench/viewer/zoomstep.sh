#!/usr/bin/env bash
# Stepping through photos in the image zoom view, the loupe and full screen against
# the peers, side by side on the same files and cores, on one 1920 x 1080 virtual
# display (the script runs itself under xvfb-run when there is none):
#   bench_zoomstep  our step from setImagePath to the first paint of the new image,
#                   prefetched (neighbours decoded), cold (decoded at the step) and
#                   with the fade effect; peak resident size while stepping;
#   bench_loupestep the loupe's step from the Right key to the paint of the new
#                   image in the current cell, one and two cells, prefetched and
#                   cold; peak resident size while stepping;
#   bench_fullscreenstep  full screen's step from the Right key to the first paint of
#                   the next photo, prefetched and cold; the frames per second of a
#                   "fast" slideshow's fade (JPEGs); peak resident size;
#   feh             a slideshow scaled to the screen with no delay (feh
#                   --on-last-slide quit -D 0.001, the newer spelling of
#                   --cycle-once): per-image time with its start-up subtracted;
#   djpeg, dcraw_emu  the decode floor of the JPEGs and the DNGs (to /dev/null).
# Targets: prefetched <= 50 ms; cold <= floor x 1.1 + 50 ms and not slower than feh;
# peak while stepping through the JPEGs <= 5 decoded images + 300 MiB; the same for
# the loupe and full screen, whose fade also draws >= 50 frames per second.
# LV_BENCH_SIZES ("24" unless set; "24 45 100" for a full run) chooses the megapixel
# sizes.
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "zoomstep.sh: xvfb-run missing (package xvfb)"; exit 1; }
  exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@"
fi
source "$(dirname "$0")/../peer.bash"
peer_require bench_zoomstep feh feh
peer_require bench_zoomstep djpeg libjpeg-turbo-progs
peer_require bench_zoomstep dcraw_emu libraw-bin
peer_require bench_loupestep feh feh
peer_require bench_fullscreenstep feh feh
export LV_BENCH_SIZES=${LV_BENCH_SIZES:-24}

export LV_BENCH_FOLDER=${LV_BENCH_FOLDER:-$build/bench-data/zoomstep}
# Our run first: it makes the photos that are missing.
"$build/bench/bench_zoomstep" --benchmark_format=json --benchmark_out="$work/ours.json" \
  --benchmark_out_format=json ${LV_BENCH_FILTER:+--benchmark_filter="$LV_BENCH_FILTER"} >/dev/null
"$build/bench/bench_loupestep" --benchmark_format=json --benchmark_out="$work/loupe.json" \
  --benchmark_out_format=json ${LV_BENCH_FILTER:+--benchmark_filter="$LV_BENCH_FILTER"} >/dev/null
"$build/bench/bench_fullscreenstep" --benchmark_format=json --benchmark_out="$work/full.json" \
  --benchmark_out_format=json ${LV_BENCH_FILTER:+--benchmark_filter="$LV_BENCH_FILTER"} >/dev/null

ms_now() { echo $(( $(date +%s%N) / 1000000 )); }

# Mean time per file of a command run on each file in turn (page cache warm).
per_file() { # per_file CMD... -- FILES...
  local cmd=() files=() seen=0
  for a in "$@"; do
    if [ "$seen" = 0 ] && [ "$a" = "--" ]; then seen=1; continue; fi
    if [ "$seen" = 0 ]; then cmd+=("$a"); else files+=("$a"); fi
  done
  local start end
  start=$(ms_now)
  for f in "${files[@]}"; do "${cmd[@]}" "$f" >/dev/null 2>&1; done
  end=$(ms_now)
  echo $(( (end - start) / ${#files[@]} ))
}

feh_run() { feh --on-last-slide quit -D 0.001 -g 1920x1080 --scale-down "$@" >/dev/null 2>&1; }

peers="$work/peers.txt"
: > "$peers"
for mp in $LV_BENCH_SIZES; do
  jpegs=("$LV_BENCH_FOLDER"/jpeg-${mp}mp-*.jpg)
  dngs=("$LV_BENCH_FOLDER"/dng-${mp}mp-*.dng)
  cat "${jpegs[@]}" "${dngs[@]}" >/dev/null
  djpeg_ms=$(per_file djpeg -outfile /dev/null -- "${jpegs[@]}")
  dcraw_ms=$(per_file dcraw_emu -w -Z - -- "${dngs[@]}")
  start=$(ms_now); feh_run "${jpegs[0]}"; one=$(( $(ms_now) - start ))
  start=$(ms_now); feh_run "${jpegs[@]}"; all=$(( $(ms_now) - start ))
  feh_ms=$(( (all - one) / (${#jpegs[@]} - 1) ))
  echo "$mp $djpeg_ms $dcraw_ms $feh_ms" >> "$peers"
done

python3 - "$work/ours.json" "$peers" "$(nproc)" "$work/loupe.json" <<'PY'
import json, sys
from benchrow import ratio_row, bound_row
runs = json.load(open(sys.argv[1]))['benchmarks']
ours = {}
for b in runs:
    name, args = b['name'].split('/')[0], b['name'].split('/')[1:4]
    key = (name, int(args[1]))
    ours[key] = b
peers = {}
for line in open(sys.argv[2]):
    mp, djpeg, dcraw, feh = map(int, line.split())
    peers[mp] = (djpeg, dcraw, feh)
print(f"Zoom view steps, full screen 1920 x 1080 under Xvfb, {sys.argv[3]} cores; ms per step (mean)")
fails = []
for kind, floor_name in (('Jpeg', 'djpeg'), ('Dng', 'dcraw_emu')):
    print(f"\n{kind.upper()}  {'MP':>4} {'prefetched':>11} {'fade':>7} {'cold':>8} {floor_name:>10} {'cold/floor':>11}"
          + (f" {'feh':>7} {'cold/feh':>9}" if kind == 'Jpeg' else '')
          + f" {'peak MiB':>9} {'5 img+300':>10}")
    for mp in (24, 45, 100):
        pre = ours.get(('BM_Prefetched' + kind, mp))
        cold = ours.get(('BM_Cold' + kind, mp))
        fade = ours.get(('BM_Fade' + kind, mp))
        if not pre or not cold or mp not in peers:
            continue
        djpeg, dcraw, feh = peers[mp]
        floor = djpeg if kind == 'Jpeg' else dcraw
        p, c = pre['real_time'], cold['real_time']
        f = fade['real_time'] if fade else float('nan')
        peak, image = pre.get('peak_rss_mib', 0), pre.get('image_mib', 0)
        budget = 5 * image + 300
        line = f"      {mp:>4} {p:>11.1f} {f:>7.1f} {c:>8.0f} {floor:>10} {c / floor:>11.2f}"
        if kind == 'Jpeg':
            line += f" {feh:>7} {c / feh:>9.2f}"
        line += f" {peak:>9.0f} {budget:>10.0f}"
        print(line)
        if p > 50:
            fails.append(f"{kind} {mp} MP prefetched {p:.1f} ms > 50 ms")
        if c > floor * 1.1 + 50:
            fails.append(f"{kind} {mp} MP cold {c:.0f} ms > {floor_name} {floor} x 1.1 + 50 ms")
        if kind == 'Jpeg' and c > feh:
            fails.append(f"{kind} {mp} MP cold {c:.0f} ms slower than feh {feh} ms")
        # The memory target is the JPEG stepping; a raw developer's working buffers
        # come on top of the kept images while it runs.
        if kind == 'Jpeg' and peak > budget:
            fails.append(f"{kind} {mp} MP peak {peak:.0f} MiB > {budget:.0f} MiB")
        bound_row(f"zoom view {kind} {mp} MP, prefetched step", p, "ms", 50)
        bound_row(f"zoom view {kind} {mp} MP, cold step, within {floor_name} x 1.1 + 50 ms", c, "ms",
                  floor * 1.1 + 50)
        if kind == 'Jpeg':
            ratio_row(f"zoom view {kind} {mp} MP, cold step", c, feh, "feh slideshow, per image")
            bound_row(f"zoom view {kind} {mp} MP, peak while stepping", peak, "MiB", budget)
loupe = {}
for b in json.load(open(sys.argv[4]))['benchmarks']:
    name, args = b['name'].split('/')[0], b['name'].split('/')[1:5]
    loupe[(name, int(args[1]))] = b
print(f"\nLoupe steps (Right to the new image painted in the current cell); ms per step (mean)")
for kind, floor_name in (('Jpeg', 'djpeg'), ('Dng', 'dcraw_emu')):
    print(f"\n{kind.upper()}  {'MP':>4} {'cells':>5} {'prefetched':>11} {'cold':>8} {floor_name:>10} {'cold/floor':>11}"
          + (f" {'feh':>7} {'cold/feh':>9}" if kind == 'Jpeg' else '')
          + f" {'peak MiB':>9} {'5 img+300':>10}")
    for mp in (24, 45, 100):
        for cells in ('OneUp', 'TwoUp'):
            pre = loupe.get(('BM_Prefetched' + kind + cells, mp))
            cold = loupe.get(('BM_Cold' + kind + cells, mp))
            if not pre or not cold or mp not in peers:
                continue
            djpeg, dcraw, feh = peers[mp]
            floor = djpeg if kind == 'Jpeg' else dcraw
            p, c = pre['real_time'], cold['real_time']
            peak, image = pre.get('peak_rss_mib', 0), pre.get('image_mib', 0)
            budget = 5 * image + 300
            n = 1 if cells == 'OneUp' else 2
            line = f"      {mp:>4} {n:>5} {p:>11.1f} {c:>8.0f} {floor:>10} {c / floor:>11.2f}"
            if kind == 'Jpeg':
                line += f" {feh:>7} {c / feh:>9.2f}"
            line += f" {peak:>9.0f} {budget:>10.0f}"
            print(line)
            if p > 50:
                fails.append(f"loupe {n} cells {kind} {mp} MP prefetched {p:.1f} ms > 50 ms")
            if c > floor * 1.1 + 50:
                fails.append(f"loupe {n} cells {kind} {mp} MP cold {c:.0f} ms > {floor_name} {floor} x 1.1 + 50 ms")
            if kind == 'Jpeg' and c > feh:
                fails.append(f"loupe {n} cells {kind} {mp} MP cold {c:.0f} ms slower than feh {feh} ms")
            if kind == 'Jpeg' and peak > budget:
                fails.append(f"loupe {n} cells {kind} {mp} MP peak {peak:.0f} MiB > {budget:.0f} MiB")
            what = f"loupe {n} cells {kind} {mp} MP"
            bound_row(f"{what}, prefetched step", p, "ms", 50)
            bound_row(f"{what}, cold step, within {floor_name} x 1.1 + 50 ms", c, "ms", floor * 1.1 + 50)
            if kind == 'Jpeg':
                ratio_row(f"{what}, cold step", c, feh, "feh slideshow, per image")
                bound_row(f"{what}, peak while stepping", peak, "MiB", budget)
print("\nratios below 1 mean we are faster than the peer")
for f in fails:
    print("target missed:", f)
PY

python3 - "$work/full.json" "$peers" <<'PY'
import json, sys
from benchrow import ratio_row, bound_row
ours = {}
for b in json.load(open(sys.argv[1]))['benchmarks']:
    parts = b['name'].split('/')
    ours[(parts[0], int(parts[2]))] = b
peers = {}
for line in open(sys.argv[2]):
    mp, djpeg, dcraw, feh = map(int, line.split())
    peers[mp] = (djpeg, dcraw, feh)
print("\nFull screen: Right to the first paint, ms per step (mean); a fast slideshow's fade, frames per second")
fails = []
for kind, floor_name in (('Jpeg', 'djpeg'), ('Dng', 'dcraw_emu')):
    print(f"{kind.upper()}  {'MP':>4} {'prefetched':>11} {'cold':>8} {floor_name:>10} {'cold/floor':>11}"
          + (f" {'feh':>7} {'cold/feh':>9} {'fade fps':>9}" if kind == 'Jpeg' else '')
          + f" {'peak MiB':>9} {'5 img+300':>10}")
    for mp in (24, 45, 100):
        pre = ours.get(('BM_RightPrefetched' + kind, mp))
        cold = ours.get(('BM_RightCold' + kind, mp))
        if not pre or not cold or mp not in peers:
            continue
        djpeg, dcraw, feh = peers[mp]
        floor = djpeg if kind == 'Jpeg' else dcraw
        p, c = pre['real_time'], cold['real_time']
        peak, image = pre.get('peak_rss_mib', 0), pre.get('image_mib', 0)
        budget = 5 * image + 300
        line = f"      {mp:>4} {p:>11.1f} {c:>8.0f} {floor:>10} {c / floor:>11.2f}"
        if kind == 'Jpeg':
            fade = ours.get(('BM_FadeFramesJpeg', mp))
            fps = fade.get('fps', 0) if fade else float('nan')
            line += f" {feh:>7} {c / feh:>9.2f} {fps:>9.1f}"
            if c > feh:
                fails.append(f"full screen {mp} MP cold {c:.0f} ms slower than feh {feh} ms")
            if fade and fps < 50:
                fails.append(f"full screen {mp} MP fade {fps:.1f} frames per second < 50")
            if peak > budget:
                fails.append(f"full screen {mp} MP peak {peak:.0f} MiB > {budget:.0f} MiB")
            ratio_row(f"full screen {kind} {mp} MP, cold step", c, feh, "feh slideshow, per image")
            if fade:
                bound_row(f"full screen {kind} {mp} MP, fast slideshow fade", fps, "fps", 50, at_least=True)
            bound_row(f"full screen {kind} {mp} MP, peak while stepping", peak, "MiB", budget)
        print(line + f" {peak:>9.0f} {budget:>10.0f}")
        if p > 50:
            fails.append(f"full screen {kind} {mp} MP prefetched {p:.1f} ms > 50 ms")
        if c > floor * 1.1 + 50:
            fails.append(f"full screen {kind} {mp} MP cold {c:.0f} ms > {floor_name} {floor} x 1.1 + 50 ms")
        bound_row(f"full screen {kind} {mp} MP, prefetched step", p, "ms", 50)
        bound_row(f"full screen {kind} {mp} MP, cold step, within {floor_name} x 1.1 + 50 ms", c, "ms",
                  floor * 1.1 + 50)
for f in fails:
    print("target missed:", f)
PY
