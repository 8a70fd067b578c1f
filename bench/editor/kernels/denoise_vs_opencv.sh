#!/usr/bin/env bash
# Our noise-reduction kernels against OpenCV on the generated 6000 x 4000 photo, at
# one thread count for both (LV_BENCH_THREADS, by default all cores): the bilateral
# grid (three channels, space sigma 8, range sigma 0.1) beside cv2.bilateralFilter,
# the square histogram median of radius 5 beside medianBlur 11 of the BGRA image,
# the weighted median of radius 5 on one plane beside medianBlur 11 of the grey
# image, non-local means at sigma 10 and the five-level wavelet on Y, Cb and Cr
# both beside fastNlMeansDenoisingColored at strength 10, and the YCbCr round trip
# beside cvtColor to YCrCb and back on floats 0..1 (the planes our wavelet works
# on are floats; the same call on bytes is printed below for reference), both
# between arrays kept from run to run (ours made by the first of its three runs,
# which gives its peak memory; the figure is their median). Ratios are ours / peer: below 1.0 we are
# faster. Then the peak memory of each of our runs above the source, beside what
# the run holds by design: the result and the kernels' planes and private sums.
# Everything runs on the whole photo; our other kernels run three times, the figure
# their median, while our non-local means runs once and fastNlMeansDenoisingColored,
# tens of seconds a call there, is timed once without a warm-up (LV_BENCH_RUNS runs
# after a warm-up for a full run), which keeps the script within three minutes.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
peer_require bench_denoise "$py" python3
peer_opencv_threads
peer_shm
read -r width height < <("$build/bench/bench_denoise" --dump "$shm/image.bgra")

# Non-local means on the whole photo, most of the script's time, runs once; the
# other kernels three times, their figure the median.
ours_repetitions=1
ours_run bench_denoise --benchmark_filter='^BM_NLM10/'
nlm_ms=$(ours_ms BM_NLM10)
nlm_peak=$(ours_peaks NLM10)
ours_repetitions=3
ours_run bench_denoise --benchmark_filter='^BM_(Bilateral|HistogramMedian5|WeightedMedian5|Wavelet|YCCRoundTrip)/'
names=(Bilateral HistogramMedian5 WeightedMedian5 NLM10 Wavelet YCCRoundTrip)
ours=()
peaks=()
for name in "${names[@]}"; do
  if [ "$name" = NLM10 ]; then
    ours+=("$nlm_ms")
    peaks+=("$nlm_peak")
  else
    ours+=("$(ours_ms "BM_$name")")
    peaks+=("$(ours_peaks "$name")")
  fi
done

peer() { "$py" "$here/opencv_peer.py" "$shm/image.bgra" "$width" "$height" "$threads" "$@"; }
nlmeans=$(peer nlmeans 10)
peers=("$(peer bilateral 8)" "$(peer medianbgra 11)" "$(peer median 11)" "$nlmeans" "$nlmeans" "$(peer ycrcbfloat)")
bytes=$(peer ycrcb)
rm -f "$shm/image.bgra"

"$py" - "$threads" "$width" "$height" "$bytes" "${ours[@]}" "${peers[@]}" "${peaks[@]}" <<'PY'
import sys
threads, width, height, bytes_ms = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
v = list(map(float, sys.argv[5:]))
from benchrow import ratio_row, bound_row
ours, peers, peaks = v[:6], v[6:12], v[12:18]
print(f"{width} x {height}, {threads} threads")
rows = [("Bilateral 8 / 0.1", "bilateralFilter 8 / 25.5"), ("HistogramMedian r 5", "medianBlur 11, BGRA"),
        ("WeightedMedian r 5", "medianBlur 11, grey"), ("NLM sigma 10", "fastNlMeansColored h 10"),
        ("wavelet YCC 5 levels", "fastNlMeansColored h 10"), ("Rgb2YCC + YCC2Rgb", "cvtColor YCrCb, floats")]
for (name, peer_name), o, p in zip(rows, ours, peers):
    print(f"{name:<22}{o:10.1f} ms   {peer_name:<26}{p:10.1f} ms   ours / peer = {o / p:5.2f}")
    ratio_row(name, o, p, "cv2." + peer_name)
print(f"(cvtColor YCrCb both ways on bytes: {bytes_ms:.1f} ms, ours / that = {ours[5] / bytes_ms:.2f})")
# What each run holds by design, in MiB: P bytes per byte of a pixel plane.
P = width * height / 1048576.0
threads_n = int(threads)
column = ((height - 1) // 8 + 5) * (int(1 / 0.1) + 5) * 16 / 1048576.0
grid = 2 * ((width - 1) // 8 + 5) * column
design = [
    # Each band of the slice keeps a row of its value axes, sums and bytes: 36 bytes a column.
    ("result 4P, channel 8P, two grids, two grid columns a band, slice rows",
     4 * P + 8 * P + grid + 2 * threads_n * column + 36 * width / 1048576.0),
    ("result 4P", 4 * P),
    ("plane P, result P, tables", 2 * P + (1 + threads_n) * 0.75),
    ("planes 12P, sums 12P, counts 4P, result 4P, private 16P + 2p rows", (12 + 12 + 4 + 4 + 16) * P * 1.02),
    # Each band of the column transform reads its columns in strips of 16 through
    # a strip of 16 columns and a line buffer of its own.
    ("YCbCr 12P, scratch 8P, result 4P, column strips", 24 * P
     + threads_n * (16 * height + max(width, height)) * 4 / 1048576.0),
    ("YCbCr 12P, result 4P", 16 * P),
]
print("peak above the source (the source is %.0f MiB):" % (4 * P))
for (name, _), peak, (what, mb) in zip(rows, peaks, design):
    print(f"{name:<22}{peak:8.0f} MiB   by design {mb:6.0f} MiB ({what})")
    bound_row(f"peak memory of {name}", peak, "MiB", mb)
PY
