#!/usr/bin/env bash
# Preparing a 24 MP camera JPEG for an upload, metadata stripped and re-encoded at
# quality 95, against ImageMagick's "convert photo.jpg -strip -quality 95 out.jpg"
# on the same file in the same run (target at most 1.0x); beside it, bounds of our
# own: the photo made to fit 3 MiB (under 2000 ms) and the upload dialog until it
# asks for the albums (under 200 ms).
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_upload convert imagemagick
peer_shm
photo=$shm/photo.jpg
LV_BENCH_MAKE_ONLY=1 "$build/bench/bench_upload" --photo "$photo"
ours_run bench_upload --photo "$photo"
ours=$(ours_ms BM_ReadImageStripped)
limit=$(ours_ms BM_ReadImageLimit3MiB)
dialog=$(ours_ms BM_DialogOpenedAndListing)
peer=$(peer_median_ms convert "$photo" -strip -quality 95 "$work/out.jpg")
bench_ratio "24 MP JPEG stripped at quality 95" "$ours" "$peer" "convert -strip -quality 95" 1.0
bench_bound "24 MP JPEG made to fit 3 MiB" "$limit" ms 2000
bench_bound "dialog opened until the albums are asked for" "$dialog" ms 200
