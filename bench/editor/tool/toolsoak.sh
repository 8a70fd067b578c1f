#!/usr/bin/env bash
# Memory over a long session (bench_toolsoak): fifty cycles of a 24 MP JPEG opened in
# the editor tab, three tools drawn from everything the editor's bars offer (the
# catalogue's tools, the brushes with a drag over the photo, the tabs of the film,
# light and decoration panels, the kinds of object; each once before any again) and
# applied as a user applies them, two undos and a redo, and the photo closed without
# saving. Judged against bounds of its own, with no peer: the resident memory read
# after each close stays within 300 MB of the start, and over the last 25 closes it
# does not trend upward (a least-squares slope of at most 1 MB a cycle); the heap
# the allocator has handed out, read at the close after which every tool had been
# used once, stays within 300 MB of the start too. The heap is printed beside the
# resident memory throughout: a heap that stays flat while the resident memory climbs
# is freed memory the process keeps, a heap that climbs is a leak. The fifty cycles
# take ten to fifteen minutes on an idle machine, and can pass the summary's common
# limit (half an hour) on a loaded one, where every tool's work is waited out and a
# tool that does not apply as a user applies it waits out its first draw; hence a
# limit of its own.
# bench-timeout: 7200
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
[ -x "$build/bench/bench_toolsoak" ] || { echo "build bench_toolsoak first"; exit 1; }

ours_repetitions=1
ours_run bench_toolsoak

python3 - "$work/ours.json" <<'PY'
import sys
from benchrow import bound_row, one_run
b = one_run(sys.argv[1], 'BM_SoakOpenToolsUndoClose', 'bench_toolsoak')
print(f"{int(b['cycles'])} cycles, {int(b['tools_applied'])} tools applied, {int(b['tools_left_out'])} left out of the draw; "
      f"start {b['start_mb']:.0f} MB resident")
print(f"  highest above the start after a close: {b['highest_above_start_mb']:7.1f} MB (bound 300 MB)")
print(f"  after the last close:                  {b['last_above_start_mb']:7.1f} MB, heap {b['heap_last_above_start_mb']:+.1f} MB")
print(f"  trend over the last half: {b['trend_mb_per_cycle']:+.2f} MB a cycle (bound 1), heap {b['heap_trend_mb_per_cycle']:+.2f}")
used_at = int(b['every_tool_used_at_cycle'])
if used_at > 0:
    print(f"  heap once every one of the {int(b['tools_offered'])} tools had been used (close {used_at}): "
          f"{b['heap_every_tool_used_mb']:+.1f} MB (bound 300 MB)")
else:
    print(f"  not every one of the {int(b['tools_offered'])} tools was used in {int(b['cycles'])} cycles: "
          "no heap figure for all of them")
bound_row("resident memory above the start after each close, 50 cycles of 3 tools, 24 MP",
          b['highest_above_start_mb'], "MB", 300)
bound_row("trend of the resident memory over the last 25 closes", max(0.0, b['trend_mb_per_cycle']), "MB/cycle", 1)
if used_at > 0:
    bound_row("heap above the start once every tool has been used, 24 MP", b['heap_every_tool_used_mb'], "MB", 300)
PY
