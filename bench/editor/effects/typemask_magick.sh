#!/usr/bin/env bash
# The type mask against ImageMagick on the generated 6000 x 4000 photo, at one
# thread count for both (LV_BENCH_THREADS, by default all cores, at most 16;
# MAGICK_THREAD_LIMIT the same): "Text" in bold DejaVu Sans with a drop shadow of
# radius 50 over a red fill, against one convert run that draws the same text at
# the same size as an alpha mask, makes it the photo's alpha and flattens the
# photo over a red fill (no shadow). ImageMagick reads the photo from its
# memory-mapped cache format and writes nowhere. Then the preview target (400 ms
# with the shadow) and the peak memory of one run above the source against the
# result, the shadow and the pattern canvas plus one byte a pixel of mask. The
# ratio is ours / peer: below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_typemask convert imagemagick
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
[ -f "$font" ] || { echo "$(basename "$0"): $font missing (package fonts-dejavu-core)"; exit 1; }
threads=${LV_BENCH_THREADS:-$(nproc)}
threads=$(( threads > 16 ? 16 : threads ))
export LV_BENCH_THREADS=$threads MAGICK_THREAD_LIMIT=$threads
peer_shm
read -r width height < <("$build/bench/bench_typemask" --dump "$shm/image.bgra")
pixels=$("$build/bench/bench_typemask" --fit)
convert -size "${width}x${height}" -depth 8 "bgra:$shm/image.bgra" "$shm/image.mpc"

ours_run bench_typemask
ours=$(ours_ms BM_Typemask)
peak=$(ours_peak BM_PeakTypemask)

peer=$(peer_median_ms convert "$shm/image.mpc" -alpha off \
  \( -size "${width}x${height}" xc:black -font "$font" -pointsize "$pixels" -density 72 -fill white \
     -gravity center -annotate +0+0 Text \) \
  -compose CopyOpacity -composite -background red -compose Over -flatten null:)
rm -f "$shm"/image.*

echo "$width x $height, $threads threads, text at $pixels px, load $(cut -d' ' -f1-3 /proc/loadavg)"
python3 -c "import sys; o, p = map(float, sys.argv[1:]); print(f'TypeMask {o:9.1f} ms   convert -annotate + CopyOpacity + -flatten {p:9.1f} ms   ours / peer = {o / p:5.2f}' + ('' if o / p <= 1.0 else '   above 1.0') + ('' if o < 400 else '   preview over 400 ms'))" \
  "$ours" "$peer"
bench_ratio TypeMask "$ours" "$peer" "convert -annotate + CopyOpacity + -flatten"
bench_bound "TypeMask, preview" "$ours" ms 400
python3 -c "import sys; p, i = map(float, sys.argv[1].split()); limit = 3 * i + i / 4; print(f'peak TypeMask {p:7.0f} MB above the source, limit {limit:.0f} MB' + ('' if p <= limit else '  OVER')); import benchrow; benchrow.bound_row('peak memory of TypeMask', p, 'MB', limit)" "$peak"
