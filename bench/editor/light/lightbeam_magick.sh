#!/usr/bin/env bash
# The light beam against ImageMagick on the generated 6000 x 4000 photo, at one
# thread count for both (LV_BENCH_THREADS, by default all cores, at most 16;
# MAGICK_THREAD_LIMIT the same): our full render (pool with a soft edge, ambient
# colour multiplied, specular 50 and shininess 30) against one convert run that
# draws the same layers: an elliptical radial-gradient: pool scaled and turned
# onto the photo's ellipse by -distort SRT and multiplied in as the darkening, the
# ambient colour by -compose Multiply and a radial glow added by -compose Plus.
# ImageMagick reads the photo from its memory-mapped cache format and writes
# nowhere. Then the preview step on the 2560 x 1707 working copy (target 30 ms)
# and the peak memory of one run above the source against the output, the mask
# and the reduced layer. The ratio is ours / peer: below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_lightbeam convert imagemagick
threads=${LV_BENCH_THREADS:-$(nproc)}
threads=$(( threads > 16 ? 16 : threads ))
export LV_BENCH_THREADS=$threads MAGICK_THREAD_LIMIT=$threads
peer_shm
read -r width height < <("$build/bench/bench_lightbeam" --dump "$shm/image.bgra")
read -r cx cy a b angle pad layer < <("$build/bench/bench_lightbeam" --ellipse)
convert -size "${width}x${height}" -depth 8 "bgra:$shm/image.bgra" "$shm/image.mpc"

ours_run bench_lightbeam
ours=$(ours_ms BM_Lightbeam)
preview=$(ours_ms BM_LightbeamPreview)
peak=$(ours_peak BM_PeakLightbeam)

# The pool: a 1024 gradient disc, white inside, scaled to a x b and turned.
sx=$(python3 -c "print($a / 512)")
sy=$(python3 -c "print($b / 512)")
gx=$(python3 -c "print($b * 0.7 / 512)")
peer=$(peer_median_ms convert "$shm/image.mpc" -alpha off \
  \( -size 1024x1024 radial-gradient:white-black -virtual-pixel black \
     -define distort:viewport="${width}x${height}+0+0" -distort SRT "512,512 $sx,$sy $angle $cx,$cy" \
     +level 20%,100% \) -compose Multiply -composite \
  \( -size "${width}x${height}" xc:"rgb(255,224,192)" -alpha set -channel A -evaluate set 30% +channel \) \
  -compose Multiply -composite \
  \( -size 1024x1024 radial-gradient:"rgb(120,120,120)"-black -virtual-pixel black \
     -define distort:viewport="${width}x${height}+0+0" -distort SRT "512,512 $gx $angle $cx,$cy" \) \
  -compose Plus -composite null:)
rm -f "$shm"/image.*

echo "$width x $height, $threads threads, ellipse a $a b $b, load $(cut -d' ' -f1-3 /proc/loadavg)"
python3 -c "import sys; o, p = map(float, sys.argv[1:]); print(f'Lightbeam {o:9.1f} ms   convert radial-gradient: + -distort SRT + Multiply + Plus {p:9.1f} ms   ours / peer = {o / p:5.2f}' + ('' if o / p <= 1.0 else '   above 1.0'))" \
  "$ours" "$peer"
bench_ratio Lightbeam "$ours" "$peer" "convert radial-gradient: + -distort SRT + Multiply + Plus"
echo "preview step on 2560 x 1707: $preview ms (target 30 ms)"
bench_bound "Lightbeam, preview step" "$preview" ms 30
python3 -c "import sys; p, i = map(float, sys.argv[1].split()); layer = float(sys.argv[2]) / 1e6; limit = i + i / 4 + layer; print(f'peak Lightbeam {p:7.0f} MB above the source, limit {limit:.0f} MB' + ('' if p <= limit else '  OVER')); import benchrow; benchrow.bound_row('peak memory of Lightbeam', p, 'MB', limit)" "$peak" "$layer"
