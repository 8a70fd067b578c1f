#!/usr/bin/env bash
# A 200-character text in five lines with an outline and an outer shadow over a
# quarter of a generated 6000 x 4000 photo: flattening the object layer that holds
# it (bench_textobject, on the GUI thread as saving runs it) against ImageMagick's
# convert drawing the same text in the same face at the same size with a stroke over
# a blurred, widened shadow of itself onto the same photo, read as raw RGBA from
# memory-backed files, on all cores. Ratio ours / peer: at or below 1.0 we are as fast
# or faster. Then one typed character repainted at a zoom that fits the photo into a
# 1200 x 800 view (target under 16 ms).
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
magick=/usr/bin/convert
peer_require bench_textobject "$magick" imagemagick
threads=${LV_BENCH_THREADS:-$(nproc)}
threads=$(( threads > 16 ? 16 : threads ))

ours_run bench_textobject
flatten=$(ours_ms BM_FlattenTextQuarter)
typing=$(ours_ms BM_TypeOneCharacter)

shm=$(mktemp -d /dev/shm/lv_textobject.XXXXXX)
trap 'rm -rf "$work" "$shm"' EXIT
"$build/bench/bench_textobject" --write-photo "$shm/photo.rgba"
read -r x y w h size stroke spread blur <<< "$("$build/bench/bench_textobject" --print-geometry)"
line="The quick brown fox jumps over the lazy"
text=$(printf '%s\n%s\n%s\n%s\n%s' "$line" "$line" "$line" "$line" "$line")
pad=$(( spread + 2 * blur + stroke ))
sigma=$(( blur > 1 ? blur / 2 : 1 ))
peer=$(peer_median_ms "$magick" -limit thread "$threads" -size 6000x4000 -depth 8 "rgba:$shm/photo.rgba" \
  "(" -size "$(( w + 2 * pad ))x$(( h + 2 * pad ))" xc:none -font DejaVu-Sans -pointsize "$size" \
      -fill "#eb65a0" -stroke "#eb65a0" -strokewidth "$(( 2 * spread + stroke ))" -gravity center \
      -annotate +0+0 "$text" -blur "0x$sigma" ")" \
  -gravity northwest -geometry "+$(( x - pad ))+$(( y - pad ))" -composite \
  -font DejaVu-Sans -pointsize "$size" -fill white -stroke black -strokewidth "$stroke" \
  -gravity center -annotate "+$(( x + w / 2 - 3000 ))+$(( y + h / 2 - 2000 ))" "$text" \
  -depth 8 "rgba:$shm/out.rgba")

python3 - <<PY
flatten, peer, typing = $flatten, $peer, $typing
print(f"text with outline and outer shadow over a quarter of 6000 x 4000, flattened: ours {flatten:8.1f} ms   convert -annotate -blur ({$threads} threads) {peer:8.1f} ms   ours / peer = {flatten / peer:5.2f}")
print(f"one typed character, set and repainted at the view's zoom: {typing:.2f} ms (target: under 16 ms)")
from benchrow import ratio_row, bound_row
ratio_row("text with outline and outer shadow, flattened", flatten, peer, f"convert -annotate -blur ({$threads} threads)")
bound_row("one typed character, set and repainted", typing, "ms", 16)
PY
