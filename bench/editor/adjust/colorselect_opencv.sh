#!/usr/bin/env bash
# Colour emphasis, colour replacement and reflection against OpenCV on the generated
# 6000 x 4000 photo, at one thread count for both (LV_BENCH_THREADS, by default all
# cores; cv2.setNumThreads the same): emphasis against an HSV hue to factor table
# with the saturation moved from the cv2.transform luma; the first replacement
# against cv2.cvtColor to float Lab, the distance and the weighted blend with a
# hue-turned copy, the run on a kept table against the same without the Lab
# conversion; reflection without a turn against cv2.flip, a vertical alpha ramp and
# cv2.vconcat, with a 30 % turn against those and cv2.warpPerspective. Then the
# peak memory of each run above the source. Ratios are ours / peer: below 1.0 we
# are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
[ -x "$build/bench/bench_colorselect" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
peer_opencv_threads
peer_shm
read -r width height < <("$build/bench/bench_colorselect" --dump "$shm/image.bgra")
# The picked colour: the photo's pixel in the middle of its top half, as B G R.
pick=$("$py" - "$shm/image.bgra" "$width" "$height" <<'PY'
import sys
import numpy as np
w, h = int(sys.argv[2]), int(sys.argv[3])
p = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(h, w, 4)[h // 4, w // 2].astype(float)
a = p[3] or 1.0
print(" ".join(str(int(min(255, round(c * 255 / a)))) for c in p[:3]))
PY
)

ours_run bench_colorselect
emphasis=$(ours_ms BM_Emphasis)
first=$(ours_ms BM_ReplacementFirst)
cached=$(ours_ms BM_ReplacementCached)
turned=$("$py" - "$work/ours.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))['benchmarks']
print([b['real_time'] for b in runs if b['name'].startswith('BM_Reflection/30') and b['name'].endswith('_median')][0])
PY
)
flat=$("$py" - "$work/ours.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))['benchmarks']
print([b['real_time'] for b in runs if b['name'].startswith('BM_Reflection/0') and b['name'].endswith('_median')][0])
PY
)
peaks=$("$py" - "$work/ours.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))['benchmarks']
for name in ('BM_PeakEmphasis', 'BM_PeakReplacement', 'BM_PeakReflection/0', 'BM_PeakReflection/30'):
    print(max(b['peak_mb_above_source'] for b in runs if b['name'].startswith(name) and b.get('run_type') == 'iteration'), end=' ')
print(max(b['image_mb'] for b in runs if 'image_mb' in b))
PY
)
mine() { "$py" "$here/colorselect_peer.py" "$shm/image.bgra" "$width" "$height" "$threads" "$@"; }
peer_emphasis=$(mine emphasis $pick)
peer_first=$(mine replacement $pick)
peer_cached=$(mine replacementkept $pick)
peer_flat=$(mine reflection 0)
peer_turned=$(mine reflection 0.3)
rm -f "$shm/image.bgra"

"$py" - "$threads" "$width" "$height" "$peaks" <<PY
import sys
from benchrow import ratio_row
threads, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
pe, pr, pf, pt, image = (float(x) for x in sys.argv[4].split())
print(f"{width} x {height}, {threads} threads")
rows = [("emphasis, one hue, tolerance 20", $emphasis, "HSV table, transform luma", $peer_emphasis),
        ("replacement, first run (Lab table)", $first, "float Lab, distance, blend", $peer_first),
        ("replacement, kept table", $cached, "distance, blend", $peer_cached),
        ("reflection 50 %, no turn", $flat, "flip, ramp, vconcat", $peer_flat),
        ("reflection 50 %, turn 30 %", $turned, "+ warpPerspective", $peer_turned)]
for name, ours, peer_name, peer in rows:
    print(f"{name:38s} {ours:9.1f} ms   cv2 {peer_name:28s} {peer:9.1f} ms   ours / peer = {ours / peer:5.2f}")
    ratio_row(name, ours, peer, "cv2 " + peer_name)
print(f"kept table / first run = {$cached / $first:5.2f} (at most 0.25 wanted)")
ratio_row("replacement, kept table", $cached, $first, "our first run", target=0.25)
print(f"peak above the source: emphasis {pe:.0f} MB, replacement {pr:.0f} MB, reflection {pf:.0f} / {pt:.0f} MB "
      f"(one image is {image:.0f} MB; replacement may take output + 3 images, reflection two canvases of 1.5 images)")
PY
