#!/usr/bin/env bash
# The preset tool's chain and the mask blend on the generated 6000 x 4000 photo, at
# one thread count for both (LV_BENCH_THREADS, by default the controller's;
# cv2.setNumThreads the same): the chain colour balance, channel mixer, colour,
# sharpen and vignette through the chain manager against the same workers one
# after another unbaked, with the peak memory of the manager's run; and the mask
# blend through a radial shape (painting the mask included), and its kernel alone
# over weights drawn beforehand, against cv2.blendLinear with the same weights
# made beforehand. Ratios are ours / peer:
# below 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
py=/usr/bin/python3
[ -x "$build/bench/bench_preset" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
peer_opencv_threads
peer_shm
read -r width height < <("$build/bench/bench_preset" --dump "$shm/image.bgra")

ours_run bench_preset
manager=$(ours_ms BM_ChainManager)
onebyone=$(ours_ms BM_ChainOneByOne)
mask=$(ours_ms BM_MaskBlend)
kernel=$(ours_ms BM_MaskBlendKernel)
memory=$(ours_peak BM_PeakChain)

blend=$("$py" - "$shm/image.bgra" "$width" "$height" "$threads" <<'PY'
import statistics, sys, time
import cv2
import numpy as np
raw, width, height, threads = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
cv2.setNumThreads(threads)
image = np.fromfile(raw, dtype=np.uint8).reshape(height, width, 4)
filtered = image.copy()
filtered[:, :, :3] = 255 - filtered[:, :, :3]
# The radial shape of bench_preset: 1 inside 20 % of the shorter side, 0 beyond 45 %.
r = min(width, height) * 0.45
y, x = np.mgrid[0:height, 0:width].astype(np.float32)
d = np.sqrt((x - width / 2) ** 2 + (y - height / 2) ** 2) / r
w = np.clip((1.0 - d) / (1.0 - 20.0 / 45.0), 0.0, 1.0).astype(np.float32)
w1 = (1.0 - w).astype(np.float32)
out = np.empty_like(image)
def call():
    cv2.blendLinear(image, filtered, w1, w, dst=out)
call()
times = []
for _ in range(7):
    start = time.perf_counter()
    call()
    times.append((time.perf_counter() - start) * 1000.0)
print(statistics.median(times))
PY
)
rm -f "$shm/image.bgra"

"$py" - "$threads" "$width" "$height" "$memory" <<PY
import sys
from benchrow import ratio_row
threads, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
peak, image = (float(x) for x in sys.argv[4].split())
print(f"{width} x {height}, {threads} threads")
def row(name, ours, peer_name, peer):
    print(f"{name:<40}{ours:9.1f} ms   {peer_name:<40}{peer:9.1f} ms   ours / peer = {ours / peer:5.2f}")
    ratio_row(name, ours, peer, peer_name)
row("5-step chain through the manager", $manager, "the same workers one by one (ours)", $onebyone)
row("mask blend, radial shape", $mask, "cv2.blendLinear (weights made before)", $blend)
row("MaskBlend kernel, weights made before", $kernel, "cv2.blendLinear (weights made before)", $blend)
print(f"peak of the manager's chain run: {peak:.0f} MB above the source ({peak / image:.1f} images of {image:.0f} MB)")
PY
