#!/usr/bin/env bash
# A day of editing in bounded memory (bench_toolmemory): a 24 MP photo opened in the
# editor tab, twenty different tools of the catalogue applied one after another with
# Apply, the photo closed without saving. Judged against bounds of their own, with no
# peer: the resident memory above the start (before the first photo) after the
# close, at most 600 MB, and what the same twenty tools add when used a second time,
# under 50 MB.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
[ -x "$build/bench/bench_toolmemory" ] || { echo "build bench_toolmemory first"; exit 1; }

ours_repetitions=1
ours_run bench_toolmemory

python3 - "$work/ours.json" <<'PY'
import sys
from benchrow import bound_row, one_run
b = one_run(sys.argv[1], 'BM_TwentyToolsThenClose', 'bench_toolmemory')
print(f"{int(b['tools'])} tools applied on a {b['photo_mb']:.0f} MB photo, then closed; "
      f"start {b['start_mb']:.0f} MB resident")
print(f"  above the start after the close: {b['above_start_after_close_mb']:7.1f} MB (bound 600 MB)")
print(f"  the same tools a second time add: {b['second_round_added_mb']:6.1f} MB (bound 50 MB)")
bound_row("resident memory above the start after twenty tools and the close, 24 MP",
          b['above_start_after_close_mb'], "MB", 600)
bound_row("resident memory the same twenty tools add a second time, 24 MP", b['second_round_added_mb'], "MB", 50)
PY
