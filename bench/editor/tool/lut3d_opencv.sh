#!/usr/bin/env bash
# A 33-point 3D lookup table applied to a 24-megapixel photo by our "Lut3D" kernel
# against OpenCV's colour conversion to Lab (cv2.cvtColor) on the same pixels and
# the same number of threads, and against a copy of the buffer on those threads;
# also our load time of a 65-point cube file. Ratios are ours / peer: below 1.0 we
# are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
peer_require bench_lut3d "$py" python3
peer_opencv_threads
read -r width height < <("$build/bench/bench_lut3d" --dump "$work/photo.bgra")

ours_run bench_lut3d
look=$(ours_ms BM_Lut3DLook33_24MP)
copy=$(ours_ms BM_Memcpy_24MP)
load=$(ours_ms BM_LoadCube65)
lab=$("$py" "$here/../kernels/opencv_peer.py" "$work/photo.bgra" "$width" "$height" "$threads" lab)

"$py" - "$threads" "$look" "$lab" "$copy" "$load" <<'PY'
import sys
threads = sys.argv[1]
look, lab, copy, load = map(float, sys.argv[2:])
print(f"33-point look on a {threads}-thread 6000 x 4000 photo")
print(f"  ours, Lut3D kernel              {look:8.1f} ms")
print(f"  cv2.cvtColor BGR2Lab            {lab:8.1f} ms   ours / peer = {look / lab:5.2f}  (target <= 1.0)")
print(f"  copy of the buffer, {threads} threads  {copy:8.1f} ms   ours / copy = {look / copy:5.2f}")
print(f"Load of a 65-point cube file      {load:8.1f} ms   (target < 100 ms)")
from benchrow import ratio_row, bound_row
ratio_row("33-point look, Lut3D kernel", look, lab, "cv2.cvtColor BGR2Lab")
bound_row("load of a 65-point cube file", load, "ms", 100)
PY
