#!/usr/bin/env bash
# The pattern fill, offset, margin and border line workers against their peers on
# the generated 6000 x 4000 photo, at one thread count for all (LV_BENCH_THREADS,
# by default all cores; VIPS_CONCURRENCY and MAGICK_THREAD_LIMIT the same): the
# default pattern multiplied in at 50 % against ImageMagick tiling the same tile
# (written by our program) at half opacity and compositing it with Multiply, the
# shift against "vips wrap", the 200-pixel white margin against "vips embed" with
# a white background, and the rounded 8-pixel border line against ImageMagick
# "-draw roundrectangle". The peers are program runs: ImageMagick reads the photo
# from its memory-mapped cache format and writes nowhere, vips reads and writes
# its own format in memory. Ends with each worker's peak memory of one run above
# the source against the result plus one canvas. Ratios are ours / peer: below
# 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_fillframe convert imagemagick
peer_require bench_fillframe vips libvips-tools
threads=${LV_BENCH_THREADS:-$(nproc)}
threads=$(( threads > 16 ? 16 : threads ))
export LV_BENCH_THREADS=$threads VIPS_CONCURRENCY=$threads MAGICK_THREAD_LIMIT=$threads
peer_shm
read -r width height < <("$build/bench/bench_fillframe" --dump "$shm/image.bgra")
"$build/bench/bench_fillframe" --tile "$shm/tile.png"
convert -size "${width}x${height}" -depth 8 "bgra:$shm/image.bgra" "$shm/image.mpc"
vips rawload "$shm/image.bgra" "$shm/image.v" "$width" "$height" 4

ours_run bench_fillframe
names=(PatternFill Offset Margin BorderLine)
declare -A ours peak
for name in "${names[@]}"; do
  ours[$name]=$(ours_ms "BM_$name")
  peak[$name]=$(ours_peak "BM_Peak$name")
done

im() { peer_median_ms convert "$shm/image.mpc" "$@" null:; }
declare -A peer label
peer[PatternFill]=$(im \( -size "${width}x${height}" "tile:$shm/tile.png" -channel A -evaluate multiply 0.5 +channel \) \
  -compose Multiply -composite)
label[PatternFill]="convert tile: + -compose Multiply"
peer[Offset]=$(peer_median_ms vips wrap "$shm/image.v" "$shm/out.v" --x 1500 --y 1000)
label[Offset]="vips wrap"
peer[Margin]=$(peer_median_ms vips embed "$shm/image.v" "$shm/out.v" 200 200 $((width + 400)) $((height + 400)) \
  --extend background --background 255)
label[Margin]="vips embed --extend background"
peer[BorderLine]=$(im -fill none -stroke white -strokewidth 8 -draw "roundrectangle 0,0 $((width - 1)),$((height - 1)) 200,200")
label[BorderLine]="convert -draw roundrectangle"
rm -f "$shm"/image.* "$shm/out.v" "$shm/tile.png"

echo "$width x $height, $threads threads, load $(cut -d' ' -f1-3 /proc/loadavg)"
for name in "${names[@]}"; do
  python3 -c "import sys; n, o, p, q = sys.argv[1:]; print(f'{n:<12}{float(o):9.1f} ms   {p:<36}{float(q):9.1f} ms   ours / peer = {float(o) / float(q):5.2f}' + ('' if float(o) < 250 else '   preview over 250 ms'))" \
    "$name" "${ours[$name]}" "${label[$name]}" "${peer[$name]}"
  bench_ratio "$name" "${ours[$name]}" "${peer[$name]}" "${label[$name]}"
  bench_bound "$name, preview" "${ours[$name]}" ms 250
done
for name in "${names[@]}"; do
  python3 -c "import sys; n, p, i = sys.argv[1], *map(float, sys.argv[2].split()); limit = 2 * i if n == 'PatternFill' else 1.2 * i; print(f'peak {n:<12}{p:7.0f} MB above the source, limit {limit:.0f} MB' + ('' if p <= limit else '  OVER'))" "$name" "${peak[$name]}"
  python3 -c "import sys; from benchrow import bound_row; n, p, i = sys.argv[1], *map(float, sys.argv[2].split()); bound_row(f'peak memory of {n}', p, 'MB', 2 * i if n == 'PatternFill' else 1.2 * i)" "$name" "${peak[$name]}"
done
