#!/usr/bin/env bash
# The lens-flare render after the light moved, against OpenCV compositing the same
# recoloured element pictures with the same transforms (written out by our
# benchmark's --dump): per instance cv2.warpAffine (INTER_LINEAR) into the part
# of the photo it covers, scaled by its opacity, and cv2.add onto that part of a
# copy of the photo. Ratios are ours / peer: below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
py=/usr/bin/python3
[ -x "$build/bench/bench_lensflare" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
peer_opencv_threads
read -r width height < <("$build/bench/bench_lensflare" --dump "$work")

ours_run bench_lensflare --benchmark_filter='BM_MovedLight'
ours=$(ours_ms BM_MovedLight)
copy=$(ours_ms BM_MovedLightWorkingCopy)

peer=$("$py" - "$work" "$width" "$height" "$threads" "$(dirname "$0")/../kernels" <<'PY'
import os, sys
import cv2
import numpy as np
folder, width, height, threads = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
sys.path.insert(0, sys.argv[5])
from opencv_peer import median_ms
cv2.setNumThreads(threads)
photo = np.fromfile(os.path.join(folder, 'image.bgra'), dtype=np.uint8).reshape(height, width, 4)
instances = []
for line in open(os.path.join(folder, 'instances.txt')):
    parts = line.split()
    if len(parts) != 10:
        continue
    name, w, h = parts[0], int(parts[1]), int(parts[2])
    m11, m12, m21, m22, dx, dy, opacity = map(float, parts[3:])
    picture = np.fromfile(os.path.join(folder, name), dtype=np.uint8).reshape(h, w, 4)
    m = np.array([[m11, m21, dx], [m12, m22, dy]])
    corners = m @ np.array([[0, w, 0, w], [0, 0, h, h], [1, 1, 1, 1]], dtype=np.float64)
    x0, y0 = max(0, int(np.floor(corners[0].min()))), max(0, int(np.floor(corners[1].min())))
    x1, y1 = min(width, int(np.ceil(corners[0].max()))), min(height, int(np.ceil(corners[1].max())))
    if x1 <= x0 or y1 <= y0:
        continue
    m[0, 2] -= x0
    m[1, 2] -= y0
    instances.append((picture, m, (x0, y0, x1, y1), opacity))

def composite():
    out = photo.copy()
    for picture, m, (x0, y0, x1, y1), opacity in instances:
        warped = cv2.warpAffine(picture, m, (x1 - x0, y1 - y0), flags=cv2.INTER_LINEAR,
                                borderMode=cv2.BORDER_CONSTANT, borderValue=0)
        if opacity != 1.0:
            warped = cv2.convertScaleAbs(warped, alpha=opacity)
        out[y0:y1, x0:x1] = cv2.add(out[y0:y1, x0:x1], warped)
    return out

print(median_ms(composite), len(instances))
PY
)
read -r peer_ms count <<<"$peer"
"$py" - "$threads" "$width" "$height" "$ours" "$peer_ms" "$count" "$copy" <<'PY'
import sys
threads, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
ours, peer, count, copy = float(sys.argv[4]), float(sys.argv[5]), int(sys.argv[6]), float(sys.argv[7])
print(f"{width} x {height}, {threads} threads, {count} instances composited")
print(f"moved light   {ours:9.1f} ms   warpAffine + add {peer:9.1f} ms   ours / peer = {ours / peer:5.2f}")
print(f"moved light on the 2560 x 1440 working copy: {copy:.1f} ms (target under 100 ms)")
from benchrow import ratio_row, bound_row
ratio_row("moved light", ours, peer, "cv2.warpAffine + add")
bound_row("moved light on the 2560 x 1440 working copy", copy, "ms", 100)
PY
