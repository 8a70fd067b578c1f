#!/usr/bin/env bash
# The stacking worker's alignment against its peers on three 6000 x 4000 shots
# generated from one picture by known homographies, all cores for both sides
# (LV_BENCH_THREADS, cv2.setNumThreads, OMP_NUM_THREADS): findKeypoints against
# cv2.AKAZE_create().detectAndCompute on the same 1500 x 1000 grey image; knnMatch
# of our two descriptor sets against cv2.BFMatcher(cv2.NORM_L1).knnMatch(k=2);
# alignImage against align_image_stack; the whole focus job with alignment against
# align_image_stack followed by enfuse. Ratios are ours / peer: below 1.0 we are
# faster. Printed too: our homographies' corner error against the generating ones,
# each side's aligned shots' PSNR against the reference over the common area, peak
# memory, and keypoint count and matching time on a high-noise pair.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
py=/usr/bin/python3
peer_require bench_stackalign align_image_stack hugin-tools
peer_require bench_stackalign enfuse enfuse
peer_opencv_threads
export OMP_NUM_THREADS=$threads
read -r width height gw gh n1 n2 < <("$build/bench/bench_stackalign" --dump-shots "$work")
ours_repetitions=1
ours_run bench_stackalign
echo "6000 x 4000 shots, $threads threads"
"$py" - "$work" "$width" "$height" "$gw" "$gh" "$n1" "$n2" "$threads" <<'PY'
import glob, json, os, resource, statistics, subprocess, sys, time
import cv2, numpy as np
from benchrow import ratio_row, bound_row
work = sys.argv[1]
w, h, gw, gh, n1, n2, threads = map(int, sys.argv[2:9])
cv2.setNumThreads(threads)
shots = [np.fromfile(os.path.join(work, 's%d.bgr' % i), dtype=np.uint8).reshape(h, w, 3) for i in range(3)]
for i, s in enumerate(shots):
    cv2.imwrite(os.path.join(work, 's%d.tif' % i), s)
grey = np.fromfile(os.path.join(work, 'grey.raw'), dtype=np.uint8).reshape(gh, gw)
d1 = np.fromfile(os.path.join(work, 'd1.f32'), dtype=np.float32).reshape(n1, 128)
d2 = np.fromfile(os.path.join(work, 'd2.f32'), dtype=np.float32).reshape(n2, 128)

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

def tool(args):
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    t = time.perf_counter()
    subprocess.run(args, cwd=work, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return (time.perf_counter() - t) * 1000.0, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024.0

akaze = cv2.AKAZE_create()
peer_kp = len(akaze.detectAndCompute(grey, None)[0])
peer = timed(lambda: akaze.detectAndCompute(grey, None))
o = ours('findKeypoints')
print(f"findKeypoints {o:9.1f} ms ({ours('findKeypoints', 'keypoints'):.0f} points)   "
      f"AKAZE detectAndCompute {peer:9.1f} ms ({peer_kp} points)   ours / peer = {o / peer:5.2f}")
ratio_row('findKeypoints', o, peer, 'cv2.AKAZE_create().detectAndCompute')

bf = cv2.BFMatcher(cv2.NORM_L1)
peer = timed(lambda: bf.knnMatch(d1, d2, k=2))
o = ours('knnMatch')
print(f"knnMatch      {o:9.1f} ms   BFMatcher(NORM_L1).knnMatch k=2 {peer:9.1f} ms   ours / peer = {o / peer:5.2f}"
      f"   ({n1} x {n2} descriptors)")
ratio_row('knnMatch', o, peer, 'cv2.BFMatcher(cv2.NORM_L1).knnMatch(k=2)')

align_args = ['align_image_stack', '--use-given-order', '-C', '-a', os.path.join(work, 'al_'), 's0.tif', 's1.tif',
              's2.tif']
ms_align, rss_align = tool(align_args)
o = ours('alignImage')
print(f"alignImage    {o:9.1f} ms   align_image_stack -C           {ms_align:9.1f} ms   ours / peer = {o / ms_align:5.2f}")
ratio_row('alignImage', o, ms_align, 'align_image_stack --use-given-order -C')

for f in glob.glob(os.path.join(work, 'al_*.tif')):
    os.remove(f)
t = time.perf_counter()
tool(align_args)
ms_fuse, rss_fuse = tool(['enfuse', '--exposure-weight=0', '--saturation-weight=0', '--contrast-weight=1',
                          '--hard-mask', '-o', 'out.tif'] + sorted(glob.glob(os.path.join(work, 'al_*.tif'))))
ms_job = (time.perf_counter() - t) * 1000.0
o = ours('focusJob')
print(f"focus job     {o:9.1f} ms   align_image_stack + enfuse     {ms_job:9.1f} ms   ours / peer = {o / ms_job:5.2f}")
ratio_row('focus job with alignment', o, ms_job, 'align_image_stack -C then enfuse --hard-mask')

aligned = [cv2.imread(f, cv2.IMREAD_COLOR) for f in sorted(glob.glob(os.path.join(work, 'al_*.tif')))]
peer_psnr = [cv2.PSNR(aligned[0], a) for a in aligned[1:]] if len(aligned) == 3 else [float('nan')] * 2
err1, err2 = ours('alignImage', 'corner_error1'), ours('alignImage', 'corner_error2')
print(f"corner error of our homographies: {err1:.3f} and {err2:.3f} px")
bound_row('homography corner error', max(err1, err2), 'px', 2.0)
print(f"aligned PSNR against the reference over the common area: ours {ours('alignImage', 'psnr1'):.2f} and "
      f"{ours('alignImage', 'psnr2'):.2f} dB ({ours('alignImage', 'width'):.0f} x {ours('alignImage', 'height'):.0f}), "
      f"align_image_stack {peer_psnr[0]:.2f} and {peer_psnr[1]:.2f} dB"
      + (f" ({aligned[0].shape[1]} x {aligned[0].shape[0]})" if aligned else ''))
print(f"peak: alignImage {ours('alignImage', 'peak_mb_above_source'):.0f} MB above the source, focus job "
      f"{ours('focusJob', 'peak_mb_above_source'):.0f} MB (align_image_stack {rss_align:.0f} MB, enfuse {rss_fuse:.0f} MB "
      f"maximum resident)")
print(f"high-noise pair (sigma 30): {ours('noisyPair', 'keypoints1'):.0f} and {ours('noisyPair', 'keypoints2'):.0f} "
      f"keypoints, matched in {ours('noisyPair'):.1f} ms")
PY
