#!/usr/bin/env bash
# The light element painters: "glow" on the 4000 x 4000 element of a 6000 x 4000
# photo against one ImageMagick radial gradient of that size (the glow's big
# core is the same white-to-black disc; ratio ours / peer, target at most 1.0),
# and every other painter against its own bound: 60 ms at 960 x 960, 400 ms at
# 4000 x 4000.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_elements convert imagemagick

ours_run bench_elements
peer=$(peer_median_ms convert -size 4000x4000 radial-gradient:white-black null:)
glow=$(ours_ms BM_Element_glow_4000)
bench_ratio "Element glow 4000" "$glow" "$peer" "convert -size 4000x4000 radial-gradient:white-black"
for type in glowball glowring disc fadering spikeball starfilter stripe randomfan sparkle singlepoly iris; do
  bench_bound "Element $type 960" "$(ours_ms "BM_Element_${type}_960")" ms 60
  bench_bound "Element $type 4000" "$(ours_ms "BM_Element_${type}_4000")" ms 400
done
bench_bound "Element glow 960" "$(ours_ms BM_Element_glow_960)" ms 60
