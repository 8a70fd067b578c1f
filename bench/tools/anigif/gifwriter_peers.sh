#!/usr/bin/env bash
# The animated GIF writer against its peers on 60 generated photographic frames of
# 1280 x 720 (PNG), side by side on the same cores: the whole job (read the PNGs,
# one palette per frame, Floyd-Steinberg, write) against ImageMagick's
# "convert -delay 10 -loop 0 f*.png -dither FloydSteinberg -colors 256", in time,
# file size and mean PSNR of the decoded frames ("compare -metric PSNR" against
# the sources, for both files); the frames reduced to 256 colours beforehand by
# ImageMagick (untimed), joined by our writer against gifsicle; our writer with
# one worker against four and all (scaling); and our peak memory against one frame
# and its index array per worker plus 64 MB. Ratios are ours / peer. One timed run
# of ours (LV_BENCH_REPETITIONS raises it) and three of each peer. The frames and
# their palettised copies are made once and kept in the build tree
# (bench-data/gifwriter/); each GIF is decoded once for its PSNR.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_gifwriter convert imagemagick
command -v gifsicle >/dev/null || { echo "$(basename "$0"): gifsicle missing (package gifsicle)"; exit 1; }
peer_shm
frames=$build/bench-data/gifwriter
"$build/bench/bench_gifwriter" --frames "$frames"
# The palettised frames, untimed, those missing.
(cd "$frames" && for f in f*.png; do k=${f#f}; k=${k%.png}; [ -s "q$k.gif" ] || echo "$k"; done |
  xargs -r -P "$(nproc)" -I{} sh -c 'convert f{}.png -dither FloydSteinberg -colors 256 part-q{}.gif && mv part-q{}.gif q{}.gif')

export LV_BENCH_FRAMES=$frames
# One repetition (LV_BENCH_REPETITIONS raises it for a full run).
ours_repetitions=1
ours_run bench_gifwriter
cores=$(python3 - "$work/ours.json" <<'PY'
import json, sys
for b in json.load(open(sys.argv[1]))['benchmarks']:
    if b['name'].startswith('BM_GifPipeline/0'):
        print(int(b['threads'])); break
PY
)
# The median of a benchmark's repetitions, or its one run.
ours_pipe() { python3 - "$work/ours.json" "$1" <<'PY'
import json, sys
runs = [b for b in json.load(open(sys.argv[1]))['benchmarks'] if b['name'].startswith(sys.argv[2])]
medians = [b['real_time'] for b in runs if b.get('aggregate_name') == 'median']
print((medians or [b['real_time'] for b in runs if b.get('run_type', 'iteration') == 'iteration'])[0])
PY
}
one=$(ours_pipe BM_GifPipeline/1/)
four=$(ours_pipe BM_GifPipeline/4/)
all=$(ours_pipe BM_GifPipeline/0/)
pal=$(ours_pipe BM_GifPalettised/0/)
read -r peak bound < <(python3 - "$work/ours.json" <<'PY'
import json, sys
runs = [b for b in json.load(open(sys.argv[1]))['benchmarks'] if b['name'].startswith('BM_GifPeak')]
b = ([b for b in runs if b.get('aggregate_name') == 'median'] or runs)[0]
print('%.1f %.1f' % (b['peak_mb_above_source'], b['bound_mb']))
PY
)

# The median wall time (ms) of three runs of a command.
median3_ms() {
  local times=() start end
  for _ in 1 2 3; do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=("$(( (end - start) / 1000000 ))")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 2p
}
magick() {
  (cd "$frames" && MAGICK_THREAD_LIMIT=$cores convert -delay 10 -loop 0 f*.png -dither FloydSteinberg -colors 256 \
    "$shm/magick.gif")
}
sicle() {
  (cd "$frames" && gifsicle --loopcount=forever --delay 10 q*.gif -o "$shm/sicle.gif")
}
magick_ms=$(median3_ms magick)
sicle_ms=$(median3_ms sicle)
"$build/bench/bench_gifwriter" --save "$frames" f "$shm/ours.gif"
"$build/bench/bench_gifwriter" --save "$frames" q "$shm/ourspal.gif"
size() { stat -c %s "$1"; }

# Mean of "compare -metric PSNR" over the 60 frames of a GIF, each frame as it is
# stored (decoded once into MIFF files) against its source; each figure is printed
# with its newline in one write, so that the parallel compares' lines do not mix.
psnr() {
  local gif=$1 split
  split=$(mktemp -d "$shm/split-XXXXXX")
  convert "$gif" "$split/g%02d.miff"
  seq 0 59 | xargs -P "$(nproc)" -I{} sh -c \
    'k=$(printf %02d {}); echo "$(compare -metric PSNR "'"$split"'/g$k.miff" "'"$frames"'/f$k.png" null: 2>&1)"' |
    awk '{ s += $1; n++ } END { printf "%.2f", s / n }'
  rm -rf "$split"
}
ours_psnr=$(psnr "$shm/ours.gif")
magick_psnr=$(psnr "$shm/magick.gif")

echo "60 frames of 1280 x 720, $cores threads"
row() {
  python3 -c "import sys; n, o, p, q, t = sys.argv[1:]; print(f'{n:<34}{float(o):10.1f} ms   {p:<26}{float(q):10.1f} ms   ours / peer = {float(o) / float(q):5.2f}   target {t}')" "$@"
  bench_ratio "$1" "$2" "$4" "$3" "$5"
}
sizerow() {
  python3 -c "import sys; n, o, p, q, t = sys.argv[1:]; print(f'{n:<34}{int(o)/1e6:10.2f} MB   {p:<26}{int(q)/1e6:10.2f} MB   ours / peer = {int(o) / int(q):5.2f}   target {t}')" "$@"
  python3 -c "import sys; from benchrow import ratio_row; n, o, p, q, t = sys.argv[1:]; ratio_row(n, int(o) / 1e6, int(q) / 1e6, p, unit='MB', target=float(t))" "$@"
}
row "PNGs to GIF, all cores" "$all" "convert" "$magick_ms" 1.0
sizerow "PNGs to GIF, size" "$(size "$shm/ours.gif")" "convert" "$(size "$shm/magick.gif")" 1.1
python3 -c "import sys; o, p = map(float, sys.argv[1:]); d = o - p; print(f'mean PSNR: ours {o:.2f} dB, convert {p:.2f} dB, ours - peer = {d:+.2f} dB (target >= -0.5): ' + ('met' if d >= -0.5 else 'MISSED'))" "$ours_psnr" "$magick_psnr"
python3 -c "import sys; from benchrow import bound_row; o, p = map(float, sys.argv[1:]); bound_row('mean PSNR, ours less convert', o - p, 'dB', -0.5, at_least=True)" "$ours_psnr" "$magick_psnr"
row "palettised frames to GIF" "$pal" "gifsicle" "$sicle_ms" 1.0
sizerow "palettised frames, size" "$(size "$shm/ourspal.gif")" "gifsicle" "$(size "$shm/sicle.gif")" 1.1
python3 -c "import sys; a, b, c, n = map(float, sys.argv[1:]); print(f'scaling: 1 worker {a:.0f} ms, 4 workers {b:.0f} ms ({a / b:.2f}x), {n:.0f} workers {c:.0f} ms ({a / c:.2f}x)')" "$one" "$four" "$all" "$cores"
python3 -c "import sys; p, b = map(float, sys.argv[1:]); print(f'peak memory above the start: {p:.1f} MB, bound {b:.1f} MB: ' + ('met' if p <= b else 'MISSED'))" "$peak" "$bound"
bench_bound "peak memory of the GIF writer" "$peak" MB "$bound"
