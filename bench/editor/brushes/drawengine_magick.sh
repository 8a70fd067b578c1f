#!/usr/bin/env bash
# The image-tip brush engine on the generated 6000 x 4000 photo, all cores for
# both (LV_BENCH_THREADS, by default all cores, at most 16; MAGICK_THREAD_LIMIT the
# same):
# - the dabs of a 2000-pixel stroke of the internal tip (radius 25, spacing 20)
#   against one convert run that draws the same tip image (white at the dab
#   strength, 27 x 27) at the same centres from an MVG file, one
#   "image over x,y 27,27 'tip.png'" a dab, over the photo read from ImageMagick's
#   memory-mapped cache format, writing nowhere;
# and bounds of our own, latency a user feels: a live job of 8 segments at the
# default spacing under 8 ms and a jittered scatter job under 16 ms from the move
# to the answer; the restore of 50 strokes of 200 points under 1.5 s and at least
# 3 times faster on 8 drawing threads than on 1; the peak memory of a first stroke
# at most the work image (one photo) and 16 MB of dab layers. The ratio is
# ours / peer: below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_drawengine convert imagemagick
threads=${LV_BENCH_THREADS:-$(nproc)}
threads=$(( threads > 16 ? 16 : threads ))
export LV_BENCH_THREADS=$threads MAGICK_THREAD_LIMIT=$threads
peer_shm
read -r width height < <("$build/bench/bench_drawengine" --dump "$shm/image.bgra")
convert -size "${width}x${height}" -depth 8 "bgra:$shm/image.bgra" "$shm/image.mpc"
dabs=$("$build/bench/bench_drawengine" --dabs "$shm")

ours_run bench_drawengine
stroke=$(ours_ms BM_StrokeDabs)
live=$(ours_ms BM_LiveJob)
scatter=$(ours_ms BM_ScatterJob)
restore=$(ours_ms BM_Restore)
read -r peak image_mb < <(ours_peak BM_PeakStroke)
LV_BENCH_THREADS=1 ours_run bench_drawengine --benchmark_filter=BM_Restore
restore1=$(ours_ms BM_Restore)
LV_BENCH_THREADS=8 ours_run bench_drawengine --benchmark_filter=BM_Restore
restore8=$(ours_ms BM_Restore)

peer=$(cd "$shm" && peer_median_ms convert image.mpc -draw @dabs.mvg null:)
rm -f "$shm"/image.* "$shm"/tip.png "$shm"/dabs.mvg

echo "$width x $height, $threads threads, $dabs dabs, load $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$stroke" "$peer" "$live" "$scatter" "$restore" "$restore1" "$restore8" "$peak" "$image_mb" <<'PY'
import sys
from benchrow import bound_row, ratio_row
stroke, peer, live, scatter, restore, restore1, restore8, peak, image_mb = map(float, sys.argv[1:])
print(f"{'stroke of dabs':<24}{stroke:9.2f} ms   convert -draw image over {peer:9.1f} ms   ours / peer = {stroke / peer:5.2f}")
ratio_row('stroke of 2000 px, radius 25, spacing 20', stroke, peer, 'convert -draw image over (MVG)')
print(f"{'live job, 8 segments':<24}{live:9.2f} ms   (at most 8 ms)")
bound_row('live job of 8 segments', live, 'ms', 8)
print(f"{'scatter job, jitter':<24}{scatter:9.2f} ms   (at most 16 ms)")
bound_row('scatter job with jitter', scatter, 'ms', 16)
print(f"{'restore 50 x 200':<24}{restore:9.1f} ms   (at most 1500 ms)")
bound_row('restore of 50 strokes of 200 points', restore, 'ms', 1500)
speedup = restore1 / restore8
print(f"{'restore 1 / 8 threads':<24}{speedup:9.2f} x    ({restore1:.0f} ms / {restore8:.0f} ms, at least 3 x)")
bound_row('restore speed-up, 8 threads over 1', speedup, 'x', 3, at_least=True)
limit = image_mb + 16
print(f"{'first stroke peak':<24}{peak:9.1f} MB   (at most {limit:.1f} MB)")
bound_row('peak memory of a first stroke', peak, 'MB', round(limit, 1))
PY
