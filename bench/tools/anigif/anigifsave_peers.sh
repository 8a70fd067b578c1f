#!/usr/bin/env bash
# Saving an animated GIF from photos against ImageMagick, side by side on the same
# cores: LV_BENCH_FILES (8 unless set; 20 for a full run) generated photos of
# 2048 x 1536 (JPEG), each faded into the next in nine steps, at 800 x 600 (71
# frames; 191 for 20 photos): ours through the save worker (decoding the photos,
# painting every frame, one palette per frame, Floyd-Steinberg) against "convert
# p00.jpg ... -resize 800x600^ -gravity center -extent 800x600 -morph 9 -dither
# FloydSteinberg -colors 256 -delay 10 -loop 0", in time and file size; the mean
# PSNR of each GIF's decoded frames against its own unquantised frames (ours
# painted by the worker's painter, ImageMagick's morph written as PNG, both
# untimed); and, on all 20 photos, our peak memory against the decoded photos, one
# frame and its index array per writer thread, and 64 MB. Ratios are ours / peer.
# One timed run a side (LV_BENCH_REPETITIONS and LV_BENCH_RUNS raise them for a
# full run). The photos are made once and kept in the build tree
# (bench-data/anigifsave/).
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_anigifsave convert imagemagick
peer_shm
photos=$build/bench-data/anigifsave
"$build/bench/bench_anigifsave" --photos "$photos"
export LV_BENCH_PHOTOS=$photos
export LV_BENCH_FILES=${LV_BENCH_FILES:-8}
count=$(( LV_BENCH_FILES < 2 ? 2 : LV_BENCH_FILES > 20 ? 20 : LV_BENCH_FILES ))
inputs=$(for (( k = 0; k < count; k++ )); do printf 'p%02d.jpg ' "$k"; done)
ours_repetitions=1
ours_run bench_anigifsave
ours=$(ours_ms BM_AniGifSave)
cores=$(python3 - "$work/ours.json" <<'PY'
import json, sys
for b in json.load(open(sys.argv[1]))['benchmarks']:
    if b['name'].startswith('BM_AniGifSave'):
        print(int(b['threads'])); break
PY
)
read -r peak bound < <(python3 - "$work/ours.json" <<'PY'
import json, sys
runs = [b for b in json.load(open(sys.argv[1]))['benchmarks'] if b['name'].startswith('BM_AniGifSavePeak')]
b = ([b for b in runs if b.get('aggregate_name') == 'median'] or runs)[0]
print('%.1f %.1f' % (b['peak_mb_above_source'], b['bound_mb']))
PY
)

shape="-resize 800x600^ -gravity center -extent 800x600 -morph 9"
magick() {
  (cd "$photos" && MAGICK_THREAD_LIMIT=$cores convert $inputs $shape -dither FloydSteinberg -colors 256 \
    -delay 10 -loop 0 "$shm/magick.gif")
}
peer_runs=1
magick_ms=$(peer_median_ms magick)
"$build/bench/bench_anigifsave" --save "$photos" "$shm/ours.gif"
size() { stat -c %s "$1"; }

# The unquantised frames of both sides, untimed.
"$build/bench/bench_anigifsave" --render "$photos" "$shm/refs"
(cd "$photos" && convert $inputs $shape "$shm/refs/m%03d.png")
read -r ours_psnr ours_frames < <("$build/bench/bench_anigifsave" --psnr "$shm/refs" r "$shm/ours.gif")
read -r magick_psnr magick_frames < <("$build/bench/bench_anigifsave" --psnr "$shm/refs" m "$shm/magick.gif")

echo "$count photos of 2048 x 1536 faded at 800 x 600: ours $ours_frames frames, convert $magick_frames frames, $cores threads"
python3 -c "import sys; o, p = map(float, sys.argv[1:]); print(f'photos to GIF, all cores: ours {o:.0f} ms, convert {p:.0f} ms, ours / peer = {o / p:.2f} (target 1.0)')" "$ours" "$magick_ms"
bench_ratio "photos to faded GIF, all cores" "$ours" "$magick_ms" convert 1.0
python3 -c "import sys; o, p = map(int, sys.argv[1:]); print(f'size: ours {o / 1e6:.2f} MB, convert {p / 1e6:.2f} MB, ours / peer = {o / p:.2f} (target 1.1)')" "$(size "$shm/ours.gif")" "$(size "$shm/magick.gif")"
python3 -c "import sys; from benchrow import ratio_row; o, p = map(int, sys.argv[1:]); ratio_row('photos to faded GIF, size', o / 1e6, p / 1e6, 'convert', unit='MB', target=1.1)" "$(size "$shm/ours.gif")" "$(size "$shm/magick.gif")"
python3 -c "import sys; o, p = map(float, sys.argv[1:]); print(f'mean PSNR: ours {o:.2f} dB, convert {p:.2f} dB, ours - peer = {o - p:+.2f} dB (target >= -0.5)')" "$ours_psnr" "$magick_psnr"
python3 -c "import sys; from benchrow import bound_row; o, p = map(float, sys.argv[1:]); bound_row('faded GIF mean PSNR, ours less convert', o - p, 'dB', -0.5, at_least=True)" "$ours_psnr" "$magick_psnr"
python3 -c "import sys; p, b = map(float, sys.argv[1:]); print(f'peak memory above the start: {p:.1f} MB, bound {b:.1f} MB')" "$peak" "$bound"
bench_bound "peak memory of saving a faded GIF" "$peak" MB "$bound"
