#!/usr/bin/env bash
# The free-transform worker against cv2.warpPerspective (bilinear, transparent
# outside) on the generated 6000 x 4000 photo: the top corners pulled in by a tenth
# of the width, the result at the photo's size (keep-original), at the same thread
# count (LV_BENCH_THREADS, by default all cores). Target: ours / peer at or below
# 1.0. Then, without a peer, on a 2560 x 1440 working copy: a commit shown on the
# canvas (target under 80 ms), the twelve-offset mesh warp (target under 400 ms) and
# the peak memory of a whole-shape preview (target: at most five working copies).
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
peer_require bench_freetransform "$py" python3
peer_opencv_threads
read -r width height < <("$build/bench/bench_freetransform" --dump "$work/image.bgra")

ours_run bench_freetransform
apply=$(ours_ms BM_ApplyPerspective24)
commit=$(ours_ms BM_CommitToPreview1440)
warp=$(ours_ms BM_WarpPreview1440)
read -r peak copy < <(ours_peak BM_PeakFullSizePreview1440)
peer=$("$py" "$here/../kernels/opencv_peer.py" "$work/image.bgra" "$width" "$height" "$threads" perspective 0.1)

"$py" - "$threads" "$width" "$height" "$apply" "$peer" "$commit" "$warp" "$peak" "$copy" <<'PY'
import sys
from benchrow import ratio_row, bound_row
threads, width, height = sys.argv[1:4]
apply, peer, commit, warp, peak, copy = map(float, sys.argv[4:10])
print(f"{width} x {height}, {threads} threads")
print(f"{'perspective, keep-original':<30}{apply:9.1f} ms   {'cv2.warpPerspective, linear':<30}{peer:9.1f} ms"
      f"   ours / peer = {apply / peer:5.2f}   (target <= 1.0)")
print(f"{'commit to preview, 2560 x 1440':<30}{commit:9.1f} ms   (target < 80 ms)")
print(f"{'twelve-offset warp, 2560 x 1440':<30}{warp:9.1f} ms   (target < 400 ms)")
print(f"{'peak of a whole-shape preview':<30}{peak:9.1f} MB   = {peak / copy:4.2f} working copies of {copy:.1f} MB"
      f"   (target <= 5)")
ratio_row("perspective, keep-original", apply, peer, "cv2.warpPerspective, linear")
bound_row("commit to preview, 2560 x 1440", commit, "ms", 80)
bound_row("twelve-offset warp, 2560 x 1440", warp, "ms", 400)
bound_row("peak memory of a whole-shape preview", peak / copy, "working copies", 5)
PY
