#!/usr/bin/env bash
# A 256-pixel picture of a 24-megapixel DNG (6000 x 4000, 16-bit) with a stored
# 1620 x 1080 JPEG preview: through the image layer fitted to a 256 box and through
# the browser's embedded reader, in process, against simple_dcraw -e (which writes the
# stored preview out), all on the same two cores (the image layer reads the metadata
# on a second thread beside the preview's decode; the others use one). The DNG is written once by the raw tests
# (LV_RAW_BENCH_DNG) and kept in the build tree (bench-data/). simple_dcraw's time is
# per run of the program, so it also pays for process start and for writing the
# preview. (dcraw_emu of Debian 12 has no -e; simple_dcraw of the same package
# extracts the preview as dcraw -e does.)
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_rawthumb simple_dcraw libraw-bin
[ -x "$build/bin/test_common_image" ] || { echo "rawthumb.sh: build the tests first"; exit 1; }

data=$build/bench-data/raw24mp
mkdir -p "$data"
if [ ! -s "$data/preview.dng" ]; then
  echo "making the 24 MP DNG (once)"
  LV_RAW_BENCH_DNG=$data/preview.dng QT_QPA_PLATFORM=offscreen "$build/bin/test_common_image" raw notRaw >/dev/null
fi
export LV_BENCH_RAW=$data/preview.dng

pin=(taskset -c "${LV_BENCH_CPUS:-0,1}")
"${pin[@]}" "$build/bench/bench_rawthumb" --benchmark_format=json --benchmark_out="$work/ours.json" \
  --benchmark_out_format=json --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true >/dev/null
layer=$(ours_ms BM_RawImageLayer256)
route=$(ours_ms BM_RawEmbeddedReader256)

# The median of five runs of the program, on a copy in the work folder (it writes
# the preview beside its input).
cp "$LV_BENCH_RAW" "$work/shot.dng"
"${pin[@]}" simple_dcraw -e "$work/shot.dng" # warm the page cache
times=()
for _ in 1 2 3 4 5; do
  start=$(date +%s%N)
  "${pin[@]}" simple_dcraw -e "$work/shot.dng"
  end=$(date +%s%N)
  times+=("$(( (end - start) / 1000 ))")
done
peer=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p | python3 -c "import sys; print(int(sys.stdin.read()) / 1000)")

python3 - "$layer" "$route" "$peer" <<'PY'
import sys
from benchrow import ratio_row
layer, route, peer = map(float, sys.argv[1:])
print("24 MP DNG with a 1620 x 1080 preview into 256 pixels, two cores (median)")
print(f"  image layer (256 box) against the embedded reader:   ours {layer:7.1f} ms   peer {route:7.1f} ms   ours / peer = {layer / route:5.2f}   target 1.1")
print(f"  image layer (256 box) against simple_dcraw -e:       ours {layer:7.1f} ms   peer {peer:7.1f} ms   ours / peer = {layer / peer:5.2f}")
print(f"  embedded reader against simple_dcraw -e:             ours {route:7.1f} ms   peer {peer:7.1f} ms   ours / peer = {route / peer:5.2f}")
ratio_row("DNG into 256, image layer", layer, route, "our embedded reader", target=1.1)
ratio_row("DNG into 256, image layer", layer, peer, "simple_dcraw -e")
ratio_row("DNG into 256, embedded reader", route, peer, "simple_dcraw -e")
PY
