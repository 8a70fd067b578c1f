#!/usr/bin/env bash
# The stacking worker's merges against their peers on shots made from one
# generated 24-megapixel photo, all cores for both sides (LV_BENCH_THREADS,
# cv2.setNumThreads, OMP_NUM_THREADS): the exposure fusion against OpenCV's
# Mertens merge of the same float shots, the whole merge to HDR and the focus merge
# against enfuse, the perspective warp against cv2.warpPerspective. Ratios are
# ours / peer: below 1.0 we are faster. Printed too: our peak memory beside
# enfuse's maximum resident size, and the focus result's PSNR against the
# all-in-focus photo beside enfuse's and the best single shot's.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
py=/usr/bin/python3
peer_require bench_stackmerge enfuse enfuse
peer_opencv_threads
export OMP_NUM_THREADS=$threads
read -r width height < <("$build/bench/bench_stackmerge" --dump-shots "$work")
ours_repetitions=1
ours_run bench_stackmerge
echo "24 MP shots, $threads threads"
"$py" - "$work" "$width" "$height" "$threads" <<'PY'
import json, os, resource, statistics, subprocess, sys, time
import cv2, numpy as np
from benchrow import ratio_row, bound_row
work, w, h, threads = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
cv2.setNumThreads(threads)
load = lambda name: np.fromfile(os.path.join(work, name), dtype=np.uint8).reshape(h, w, 3)
photo = load('photo.bgr')
exposures = [load('e%d.bgr' % i) for i in range(3)]
focus = [load('f%d.bgr' % i) for i in range(4)]
ours_focus = load('ours.bgr')
for i, s in enumerate(exposures):
    cv2.imwrite(os.path.join(work, 's%d.tif' % (i + 1)), s)
for i, s in enumerate(focus):
    cv2.imwrite(os.path.join(work, 'f%d.tif' % i), s)

runs = json.load(open(os.path.join(work, 'ours.json')))['benchmarks']
def ours(name, key='real_time'):
    sel = [b for b in runs if b['name'].split('/')[0] == 'BM_' + name]
    med = [b for b in sel if b['name'].endswith('_median')]
    return (med or [b for b in sel if b.get('run_type', 'iteration') == 'iteration'])[0][key]

def timed(fn, runs=3):
    times = []
    for _ in range(runs):
        t = time.perf_counter()
        fn()
        times.append((time.perf_counter() - t) * 1000.0)
    return statistics.median(times)

def enfuse(args, out):
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    t = time.perf_counter()
    subprocess.run(['enfuse'] + args + ['-o', out], cwd=work, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    ms = (time.perf_counter() - t) * 1000.0
    return ms, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024.0

floats = [s.astype(np.float32) / 255.0 for s in exposures]
mertens = cv2.createMergeMertens(1.0, 1.0, 0.0)
peer = timed(lambda: mertens.process(floats), 1)
o = ours('HDRmergeProcess')
print(f"HDRmergeProcess {o:9.1f} ms   createMergeMertens(1, 1, 0).process {peer:9.1f} ms   ours / peer = {o / peer:5.2f}")
ratio_row('HDRmergeProcess', o, peer, 'cv2.createMergeMertens(1, 1, 0).process')

ms, rss_hdr = enfuse(['--exposure-weight=0', '--saturation-weight=1', '--contrast-weight=1', 's1.tif', 's2.tif',
                      's3.tif'], 'hdr.tif')
o = ours('blendHDR')
print(f"blendHDR        {o:9.1f} ms   enfuse (contrast, saturation)        {ms:9.1f} ms   ours / peer = {o / ms:5.2f}")
ratio_row('blendHDR', o, ms, 'enfuse --exposure-weight=0 --saturation-weight=1 --contrast-weight=1')

ms, rss_focus = enfuse(['--exposure-weight=0', '--saturation-weight=0', '--contrast-weight=1', '--hard-mask',
                        '--contrast-window-size=5'] + ['f%d.tif' % i for i in range(4)], 'focus.tif')
o = ours('blendFocus')
print(f"blendFocus      {o:9.1f} ms   enfuse --hard-mask (contrast)        {ms:9.1f} ms   ours / peer = {o / ms:5.2f}")
ratio_row('blendFocus', o, ms, 'enfuse --hard-mask --contrast-window-size=5')

shot = exposures[1].astype(np.float32)
H = np.array([[0.98, 0.02, 40.0], [-0.015, 0.99, 25.0], [2e-6, -1e-6, 1.0]])
peer = timed(lambda: cv2.warpPerspective(shot, H, (w, h), flags=cv2.INTER_LINEAR, borderMode=cv2.BORDER_CONSTANT))
o = ours('warpPerspective')
print(f"warpPerspective {o:9.1f} ms   cv2.warpPerspective                  {peer:9.1f} ms   ours / peer = {o / peer:5.2f}")
ratio_row('warpPerspective', o, peer, 'cv2.warpPerspective INTER_LINEAR')

peak_hdr, peak_focus = ours('blendHDR', 'peak_mb_above_source'), ours('blendFocus', 'peak_mb_above_source')
# getrusage gives the largest resident size of the children so far: the first
# enfuse run's, then the larger of both.
print(f"peak: blendHDR {peak_hdr:.0f} MB (enfuse {rss_hdr:.0f} MB), blendFocus {peak_focus:.0f} MB "
      f"(enfuse, both runs {rss_focus:.0f} MB)")
enfused = cv2.imread(os.path.join(work, 'focus.tif'), cv2.IMREAD_COLOR)
best = max(cv2.PSNR(photo, s) for s in focus)
ours_psnr, enfuse_psnr = cv2.PSNR(photo, ours_focus), cv2.PSNR(photo, enfused)
print(f"focus PSNR against the photo: ours {ours_psnr:.2f} dB, enfuse {enfuse_psnr:.2f} dB, best shot {best:.2f} dB")
bound_row('blendFocus PSNR above the best shot', ours_psnr - best, 'dB', 3.0, True)
PY
