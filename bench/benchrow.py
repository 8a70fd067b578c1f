#!/usr/bin/python3
"""The row line that every comparison script under bench/ prints for each figure it
judges, besides its own text for people; bench/summary.py reads these lines only.

A row is one line of tab-separated fields:
  BENCH-ROW  benchmark  row  ours  unit  peer  peer name  ratio  target  verdict
- benchmark: the script's path under bench/ without ".sh" (LV_BENCH_NAME, set by
  peer.bash);
- ours: our figure, a number in unit ("ms", "MB", "fps", ...);
- peer, peer name: the peer's figure in the same unit and what it is; both empty
  for a row judged against a bound of its own;
- ratio: ours / peer, empty without a peer;
- target: "<= T" for a ratio (ours / peer at most T; ">= T" where more is better),
  "<= L unit" or ">= L unit"
  for a bound on ours itself (a time, a memory peak, a frame rate); the row of a
  bound ends with the thread count it was measured on, "(2 threads)", since no
  peer beside it ran on the same cores (LV_BENCH_THREADS, which bench/summary.py
  sets to the size of the script's share of the cores, else the cores this
  process may use);
- verdict: "met" or "missed".

From Python (peer.bash puts bench/ on PYTHONPATH):
  from benchrow import ratio_row, bound_row
  ratio_row('grey', 30.0, 40.0, 'cv2.cvtColor')            # target ours / peer <= 1
  bound_row('preview', 80.5, 'ms', 100)                     # ours <= 100 ms
  bound_row('frames', 58.0, 'fps', 30, at_least=True)       # ours >= 30 fps
  run = one_run(json_path, 'BM_Soak', 'bench_toolsoak')     # the run, or the script ends with its error
From bash, through peer.bash: bench_ratio NAME OURS PEER PEER_NAME [TARGET [UNIT]],
bench_bound NAME OURS UNIT LIMIT [at-least]."""

import math
import os
import sys

MARK = 'BENCH-ROW'
FIELDS = ('benchmark', 'row', 'ours', 'unit', 'peer', 'peer_name', 'ratio', 'target', 'verdict')


def _text(value):
    return ' '.join(str(value).split())


def _number(value):
    value = float(value)
    if not math.isfinite(value):
        raise ValueError('not a finite figure: %r' % value)
    return '%.6g' % value


def _benchmark():
    return _text(os.environ.get('LV_BENCH_NAME') or os.path.splitext(os.path.basename(sys.argv[0]))[0] or '-')


def _emit(name, ours, unit, peer, peer_name, ratio, target, met):
    fields = [MARK, _benchmark(), _text(name) or '-', _number(ours), _text(unit), peer, _text(peer_name), ratio,
              target, 'met' if met else 'missed']
    print('\t'.join(fields), flush=True)


def ratio_row(name, ours, peer, peer_name, unit='ms', target=1.0, at_least=False):
    """Ours against a peer measured in the same run: met when ours / peer <= target, or
    >= target when at_least (for figures where more is better, such as rows a second)."""
    ours, peer, target = float(ours), float(peer), float(target)
    if peer > 0:
        ratio = ours / peer
        shown = '%.3f' % ratio
        met = ratio >= target - 1e-9 if at_least else ratio <= target + 1e-9
    else:  # a peer that took no time cannot be compared with
        shown, met = '', False
    _emit(name, ours, unit, _number(peer), peer_name or 'peer', shown, ('>= %g' if at_least else '<= %g') % target,
          met)


def thread_count():
    """The threads a script's figures are measured on: LV_BENCH_THREADS when it is
    a count, else the cores this process may use."""
    given = os.environ.get('LV_BENCH_THREADS', '').strip()
    if given.isdigit() and int(given) > 0:
        return int(given)
    try:
        return len(os.sched_getaffinity(0))
    except (AttributeError, OSError):
        return os.cpu_count() or 1


def bound_row(name, ours, unit, limit, at_least=False):
    """Ours against a bound of its own: at most limit, or at least it when at_least.
    The unit is what tells the summary a bound from a ratio's target, so it is required.
    The row's name ends with the thread count (thread_count())."""
    if not str(unit).strip():
        raise ValueError('a bound row needs a unit: %r' % name)
    ours, limit = float(ours), float(limit)
    met = ours >= limit - 1e-9 if at_least else ours <= limit + 1e-9
    target = ('>= %g %s' if at_least else '<= %g %s') % (limit, _text(unit))
    threads = thread_count()
    _emit('%s (%d thread%s)' % (_text(name) or '-', threads, '' if threads == 1 else 's'), ours, unit, '', '', '',
          target.strip(), met)


def one_run(json_path, prefix, program):
    """The first run of program's Google Benchmark JSON whose name starts with prefix;
    ends the script with the run's own error, or "no run", when there is none."""
    import json
    runs = [b for b in json.load(open(json_path))['benchmarks'] if b['name'].startswith(prefix)]
    if not runs or runs[0].get('error_occurred'):
        sys.exit(program + ': ' + (runs[0].get('error_message', 'no run') if runs else 'no run'))
    return runs[0]


def main(argv):
    usage = ('usage: benchrow.py ratio NAME OURS PEER PEER_NAME [TARGET [UNIT]]\n'
             '       benchrow.py bound NAME OURS UNIT LIMIT [at-least]')
    try:
        if 5 <= len(argv) <= 7 and argv[0] == 'ratio':
            ratio_row(argv[1], argv[2], argv[3], argv[4], unit=argv[6] if len(argv) > 6 else 'ms',
                      target=argv[5] if len(argv) > 5 else 1.0)
            return 0
        if len(argv) in (5, 6) and argv[0] == 'bound' and argv[5:] in ([], ['at-least']):
            bound_row(argv[1], argv[2], argv[3], argv[4], at_least=len(argv) == 6)
            return 0
    except ValueError as error:
        print('benchrow.py: %s' % error, file=sys.stderr)
        return 2
    print(usage, file=sys.stderr)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
