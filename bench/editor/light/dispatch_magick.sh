#!/usr/bin/env bash
# The element dispatch: the trim of a 4000 x 4000 element (the glow of a 6000 x
# 4000 photo) against ImageMagick's trim of the same element as PNG, the script
# and both sides pinned to one core (ratio ours / peer, target at most 1.0);
# every element type through the dispatch at that photo's scale under 400 ms; the
# photometric preview of a 960 x 960 element under 30 ms and the load of a
# 180 x 72 candela file under 2 ms.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_dispatch convert imagemagick
taskset -cp "$(bench_cores 1)" $$ >/dev/null
export QT_QPA_PLATFORM=offscreen

LV_DISPATCH_ELEMENT="$work/elem.png" ours_run bench_dispatch
[ -s "$work/elem.png" ] || { echo "$(basename "$0"): no element written"; exit 1; }
peer=$(peer_median_ms convert "$work/elem.png" -trim info:)
bench_ratio "Dispatch trim 4000" "$(ours_ms BM_Dispatch_trim_4000)" "$peer" "convert elem.png -trim info:"
for type in spikeball glowball glow glowring starfilter stripe singlepoly randomfan disc fadering iris \
            chromafan chromahoop sparkle ring shimmer gradient ies; do
  bench_bound "Dispatch $type 6000x4000" "$(ours_ms "BM_Dispatch_$type")" ms 400
done
bench_bound "Dispatch IES preview 960" "$(ours_ms BM_Dispatch_iesPreview_960)" ms 30
bench_bound "Dispatch IES load 180x72" "$(ours_ms BM_Dispatch_iesLoad_180x72)" ms 2
