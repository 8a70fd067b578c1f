#!/usr/bin/env bash
# Magic colour, film grain and vibrance against their peers on the generated
# 6000 x 4000 photo, at one thread count for both (LV_BENCH_THREADS, by default all
# cores; cv2.setNumThreads and MAGICK_THREAD_LIMIT the same).
# - Magic colour with both passes from a cold cache against an OpenCV dark-channel
#   pipeline (channel minimum, airlight by minMaxLoc, transmission
#   max(0.4, 1 - dark x 0.5 / airlight), (colour - airlight) / t + airlight in
#   floats) run on the photo and then on the inverse of its result, inverted back;
#   our rerun after a change of the brightening amount alone against the peer's
#   second half alone.
# - Film grain at 150 against one ImageMagick "convert" run that reads the photo,
#   tiles the bundle's grain enlarged by the same factor and composes it in Overlay
#   twice (convert has no overlay at half strength), and writes the result: file
#   load and write are in its time, not in ours.
# - Vibrance at 60 against cv2 HSV saturation scaled by 1.6.
# Then the peak memory of a first magic colour run. Ratios are ours / peer: below
# 1.0 we are faster.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
py=/usr/bin/python3
peer_require bench_magiccolor convert imagemagick
peer_opencv_threads
peer_shm
read -r width height < <("$build/bench/bench_magiccolor" --dump "$shm/image.bgra")

ours_run bench_magiccolor
cold=$(ours_ms BM_MagicColorCold)
bright=$(ours_ms BM_MagicColorBrightOnly)
grain=$(ours_ms BM_FilmGrain150)
vibrance=$(ours_ms BM_Vibrance60)
memory=$(ours_peak BM_MagicColorPeak)

read -r peer_cold peer_bright peer_vibrance < <("$py" - "$shm/image.bgra" "$width" "$height" "$threads" <<'PY'
import statistics, sys, time
import cv2
import numpy as np

raw, w, h, threads = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
cv2.setNumThreads(threads)
bgr = cv2.cvtColor(np.fromfile(raw, dtype=np.uint8).reshape(h, w, 4), cv2.COLOR_BGRA2BGR)

def dehaze(image):
    b, g, r = cv2.split(image)
    dark = cv2.min(cv2.min(b, g), r)
    airlight = max(cv2.minMaxLoc(dark)[1], 1.0)
    t = cv2.max(cv2.subtract(1.0, cv2.multiply(dark, 0.5 / airlight, dtype=cv2.CV_32F)), 0.4)
    out = cv2.add(cv2.divide(cv2.subtract(image.astype(np.float32), airlight), cv2.merge([t, t, t])), airlight)
    return cv2.convertScaleAbs(out)

def brighten(image):
    return cv2.bitwise_not(dehaze(cv2.bitwise_not(image)))

def vibrance():
    hsv = cv2.cvtColor(bgr, cv2.COLOR_BGR2HSV)
    hsv[:, :, 1] = cv2.convertScaleAbs(hsv[:, :, 1], alpha=1.6)
    return cv2.cvtColor(hsv, cv2.COLOR_HSV2BGR)

def timed(f):
    f()
    times = []
    for _ in range(5):
        start = time.perf_counter()
        f()
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)

darkened = dehaze(bgr)
print(timed(lambda: brighten(dehaze(bgr))), timed(lambda: brighten(darkened)), timed(vibrance))
PY
)

percent=$("$py" -c "import sys; w, h = int(sys.argv[1]), int(sys.argv[2]); print(max(1.0, min(w, h) / 720.0) * 100)" "$width" "$height")
magick_run() {
  MAGICK_THREAD_LIMIT=$threads convert -size "${width}x${height}" -depth 8 "bgra:$shm/image.bgra" \
    \( "$root/resources/res/img/filmgrain.jpg" -resize "${percent}%" -write mpr:grain +delete \) \
    \( -size "${width}x${height}" tile:mpr:grain \) -compose Overlay -composite \
    \( -size "${width}x${height}" tile:mpr:grain \) -compose Overlay -composite "bgra:$shm/out.bgra"
}
peer_grain=$(peer_median_ms magick_run)
rm -f "$shm/image.bgra" "$shm/out.bgra"

echo "$width x $height, $threads threads"
row() {
  "$py" -c "import sys; n, o, p, q = sys.argv[1:]; print(f'{n:<22}{float(o):9.1f} ms   {p:<44}{float(q):9.1f} ms   ours / peer = {float(o) / float(q):5.2f}')" "$@"
  bench_ratio "$1" "$2" "$4" "$3"
}
row "magic colour, cold" "$cold" "cv2 dark channel, photo and inverse" "$peer_cold"
row "magic colour, bright" "$bright" "cv2 dark channel of the inverse" "$peer_bright"
row "film grain 150" "$grain" "convert tile Overlay x 2 (load, write)" "$peer_grain"
row "vibrance 60" "$vibrance" "cv2 HSV saturation x 1.6" "$peer_vibrance"
read -r above image <<<"$memory"
echo "magic colour: peak of a first run $above MB above the source (one image is $image MB; two results and the two channel images are $("$py" -c "print(round(2 * $image + $image / 2))") MB)"
