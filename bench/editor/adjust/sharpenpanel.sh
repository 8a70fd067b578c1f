#!/usr/bin/env bash
# The sharpen panel on the generated 6000 x 4000 photo in an editor tab: one amount
# change until its full-size preview is shown, at the panel's default radius and at
# radii 4.2 and 20, against the 100 ms target of a slider preview. No peer.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
[ -x "$build/bench/bench_sharpenpanel" ] || { echo "$(basename "$0"): build the tree first"; exit 1; }
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} ours_run bench_sharpenpanel
python3 - "$work/ours.json" <<'PY'
import json, sys
from benchrow import bound_row
for b in json.load(open(sys.argv[1]))['benchmarks']:
    if b.get('aggregate_name') == 'median' and b['name'].startswith('BM_SliderToPreview/'):
        label = b.get('label', '') or 'radius ' + b['name'].split('/')[1]
        print(f"sharpen slider to preview, 24 MP, {label:<12}{b['real_time']:9.1f} ms   (target < 100 ms)")
        bound_row(f"sharpen slider to preview, 24 MP, {label}", b['real_time'], "ms", 100)
PY
