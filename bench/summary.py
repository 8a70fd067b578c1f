#!/usr/bin/env python3
"""Runs the comparison scripts under bench/ once each and prints one table of what
they measured: benchmark, row, ours, peer, ratio, target, met / missed.

usage: summary.py ROOT BUILD [--jobs N] [NAME...]
Runs the scripts bench/<area>/[<sub>/]*.sh whose path under bench/ holds one of the
NAMEs (all when none is given) and reads only their row lines (bench/benchrow.py
writes them: "BENCH-ROW" and tab-separated fields). A script that fails, times out
(LV_BENCH_TIMEOUT seconds, by default 600) or prints no row is a failed row of its
own and the run goes on; so is a row line that cannot be read. A script that needs
longer says so in a line of its own, "# bench-timeout: SECONDS", and is given the
longer of the two.

--jobs N (LV_BENCH_JOBS) runs N scripts at a time, each on its own share of the
cores this process may use (taskset limits the run to a set of cores): the cores are
cut into N disjoint sets, a script runs pinned to one set and is told its size
(LV_BENCH_THREADS, and LV_BENCH_CORE, LV_BENCH_CPU, LV_BENCH_CPUS for the
scripts that pin one or two cores), so both sides of a ratio are measured on
the same cores at the same time and no two scripts share a core. A bound row has
no peer beside it: its name ends with the threads it ran on (bench/benchrow.py),
and --jobs 1, the default, where a script has every core, is the mode that judges
bounds.

The table ends with the count of rows met and missed and the run's total time; the
rows are also written to BUILD/bench-summary.tsv (one header line, then a row a line:
benchmark, row, ours, unit, peer, peer name, ratio, target, verdict, note, and the
script's seconds) so that two runs can be compared by a script; the next run starts
the scripts that took longest in it first. The exit status is 0 whatever was missed: the
table reports, it does not gate."""

import os
import re
import signal
import subprocess
import sys
import threading
import time

MARK = 'BENCH-ROW'
OWN_TIMEOUT = re.compile(r'^# bench-timeout: (\d+)\s*$', re.M)
NUMBER = re.compile(r'-?\d+(?:\.\d+)?(?:[eE][-+]?\d+)?$')
TARGET = re.compile(r'(<=|>=) -?\d+(?:\.\d+)?(?:[eE][-+]?\d+)?( \S.*)?$')
TSV_HEAD = ('benchmark', 'row', 'ours', 'unit', 'peer', 'peer_name', 'ratio', 'target', 'verdict', 'note',
            'seconds')


class Row:
    def __init__(self, bench, name, ours='', unit='', peer='', peer_name='', ratio='', target='', verdict='',
                 note=''):
        self.bench, self.name, self.ours, self.unit = bench, name, ours, unit
        self.peer, self.peer_name, self.ratio, self.target = peer, peer_name, ratio, target
        self.verdict, self.note = verdict, note
        self.seconds = ''  # the whole script's time


def _failed(bench, name, note):
    return Row(bench, name, verdict='failed', note=' '.join(note.split())[:160])


def _check(fields):
    """Why the fields of a row line are not a row, or '' when they are."""
    if len(fields) != 9:
        return '%d fields instead of 9' % len(fields)
    _, name, ours, unit, peer, peer_name, ratio, target, verdict = fields
    if not name:
        return 'no row name'
    if not NUMBER.match(ours):
        return 'ours is not a number: %r' % ours
    if verdict not in ('met', 'missed'):
        return 'verdict %r is neither met nor missed' % verdict
    if not TARGET.match(target):
        return 'target %r is not "<= T", "<= L unit" or ">= L unit"' % target
    if peer or peer_name or ratio:
        if not NUMBER.match(peer) or not peer_name:
            return 'a peer row without the peer figure and name'
        if ratio and not NUMBER.match(ratio):
            return 'ratio is not a number: %r' % ratio
        if TARGET.match(target).group(2):
            return 'a peer row whose target is not on the ratio: %r' % target
    elif not TARGET.match(target).group(2):
        return 'a row without a peer whose target has no unit: %r' % target
    return ''


def read_rows(bench, output):
    """The rows of one script's output: its row lines, and a failed row for each line
    marked as a row that cannot be read. Other lines are for people and are skipped."""
    rows = []
    for line in output.splitlines():
        if not line.startswith(MARK):
            continue
        fields = line.rstrip('\r\n').split('\t')[1:]
        if line.split('\t')[0] != MARK:
            why = 'the mark is not followed by a tab'
        else:
            why = _check(fields)
        if why:
            rows.append(_failed(bench, 'unreadable row', '%s: %s' % (why, line[:100])))
            continue
        _, name, ours, unit, peer, peer_name, ratio, target, verdict = fields
        rows.append(Row(bench, name, ours, unit, peer, peer_name, ratio, target, verdict))
    return rows


def scripts(root, names):
    found = []
    bench = os.path.join(root, 'bench')
    for folder, _, files in os.walk(bench):
        for f in files:
            if f.endswith('.sh'):
                rel = os.path.relpath(os.path.join(folder, f), bench)
                if not names or any(n in rel for n in names):
                    found.append(rel)
    return sorted(found)


def _load():
    try:
        return '%.1f' % os.getloadavg()[0]
    except OSError:
        return '?'


def _cores():
    try:
        return sorted(os.sched_getaffinity(0))
    except (AttributeError, OSError):
        return list(range(os.cpu_count() or 1))


def core_sets(cores, jobs):
    """The cores cut into jobs disjoint sets of equal size, in order (the rest unused)."""
    jobs = max(1, min(jobs, len(cores)))
    size = len(cores) // jobs
    return [cores[i * size:(i + 1) * size] for i in range(jobs)]


def _env(base, build, cores):
    env = dict(base, LV_BUILD_DIR=build, LV_BENCH_THREADS=str(len(cores)), LV_BENCH_CORE=str(cores[-1]),
               LV_BENCH_CPU=str(cores[0]))
    env['LV_BENCH_CPUS'] = ','.join(map(str, cores[:2]))
    env.pop('LV_BENCH_NAME', None)
    return env


def own_timeout(path):
    """The seconds a script's "# bench-timeout:" line gives it, or 0."""
    try:
        with open(path, encoding='utf-8', errors='replace') as f:
            found = OWN_TIMEOUT.search(f.read())
    except OSError:
        return 0
    return int(found.group(1)) if found else 0


def run_script(root, build, rel, cores, timeout):
    """Runs one script pinned to cores; returns (rows, seconds)."""
    bench = rel[:-3]
    timeout = max(timeout, own_timeout(os.path.join(root, 'bench', rel)))
    began = time.monotonic()
    command = ['taskset', '-c', ','.join(map(str, cores)), 'bash', os.path.join(root, 'bench', rel)]
    try:
        process = subprocess.Popen(command, env=_env(os.environ, build, cores), cwd=root, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, start_new_session=True)
    except OSError as error:
        return [_failed(bench, 'script failed', str(error))], 0.0
    try:
        out, err = process.communicate(timeout=timeout)
        code = process.returncode
        error = err.decode(errors='replace')
    except subprocess.TimeoutExpired:
        try:
            os.killpg(process.pid, signal.SIGKILL)  # the script's session: its benchmarks and peers too
        except OSError:
            pass
        out, _ = process.communicate()
        code, error = None, 'timed out after %g s' % timeout
    output = out.decode(errors='replace')
    seconds = time.monotonic() - began
    rows = read_rows(bench, output)
    if code != 0:
        last = [l for l in (error + '\n' + output).splitlines() if l.strip() and not l.startswith(MARK)]
        why = error if code is None else 'exit %d: %s' % (code, last[-1] if last else 'no output')
        rows.append(_failed(bench, 'script failed', why))
    elif not rows:
        rows.append(_failed(bench, 'printed no row', 'the script ended without a row line'))
    return rows, seconds


def _shown(value):
    """A figure as the table shows it: four significant digits, whole units above."""
    try:
        number = float(value)
    except ValueError:
        return value
    return '%.0f' % number if abs(number) >= 1e4 else '%.4g' % number


def _figure(value, unit):
    return (_shown(value) + ' ' + unit).strip() if value else ''


def print_table(rows):
    head = ('benchmark', 'row', 'ours', 'peer', 'ratio', 'target', 'met / missed')
    table = [head]
    for r in rows:
        peer = (r.peer_name[:40] + ' ' + _figure(r.peer, r.unit)).strip()
        table.append((r.bench, r.name[:60], _figure(r.ours, r.unit), peer, r.ratio, r.target or r.note,
                      r.verdict))
    widths = [max(len(t[i]) for t in table) for i in range(len(head))]
    for t in table:
        print('  '.join(c.ljust(w) for c, w in zip(t, widths)).rstrip())


def write_tsv(path, rows):
    def clean(text):
        return ' '.join(str(text).split())
    with open(path + '.part', 'w') as out:
        out.write('\t'.join(TSV_HEAD) + '\n')
        for r in rows:
            out.write('\t'.join(clean(v) for v in (r.bench, r.name, r.ours, r.unit, r.peer, r.peer_name, r.ratio,
                                                   r.target, r.verdict, r.note, r.seconds)) + '\n')
    os.replace(path + '.part', path)


def last_seconds(path):
    """Each benchmark's time in the TSV of an earlier run, where there is one."""
    seconds = {}
    try:
        with open(path) as tsv:
            head = tsv.readline().rstrip('\n').split('\t')
            if 'seconds' not in head:
                return seconds
            at = head.index('seconds')
            for line in tsv:
                fields = line.rstrip('\n').split('\t')
                try:
                    seconds[fields[0]] = float(fields[at])
                except (IndexError, ValueError):
                    pass
    except OSError:
        pass
    return seconds


def main(argv):
    args = list(argv)
    if len(args) < 2:
        print(__doc__)
        return 2
    root, build, args = args[0], args[1], args[2:]
    jobs = os.environ.get('LV_BENCH_JOBS', '1')
    names = []
    while args:
        arg = args.pop(0)
        if arg == '--jobs' and args:
            jobs = args.pop(0)
        elif arg.startswith('--jobs='):
            jobs = arg.split('=', 1)[1]
        else:
            names.append(arg)
    if not jobs.isdigit() or int(jobs) < 1:
        print('summary.py: --jobs takes a count of at least 1, not %r' % jobs)
        return 2
    timeout = float(os.environ.get('LV_BENCH_TIMEOUT', '600'))
    todo = scripts(root, names)
    if not todo:
        print('no comparison script under bench/ matches %s' % ' '.join(names))
        return 0
    sets = core_sets(_cores(), int(jobs))
    began = time.monotonic()
    print('load %s on %d cores at the start; %d scripts, %d at a time on %s' % (
        _load(), os.cpu_count() or 0, len(todo), len(sets), ' | '.join(
            '%d-%d' % (s[0], s[-1]) if s == list(range(s[0], s[-1] + 1)) else ','.join(map(str, s)) for s in sets)),
        flush=True)
    results = {}
    # The longest scripts of the last run first, those not timed before ahead of them,
    # so that the sets of cores finish together.
    tsv = os.path.join(build, 'bench-summary.tsv')
    before = last_seconds(tsv)
    pending = sorted(todo, key=lambda rel: -before.get(rel[:-3], float('inf')))
    lock = threading.Lock()

    def worker(cores):
        while True:
            with lock:
                if not pending:
                    return
                rel = pending.pop(0)
            rows, seconds = run_script(root, build, rel, cores, timeout)
            for r in rows:
                r.seconds = '%.0f' % seconds
            with lock:
                results[rel] = rows
                failed = any(r.verdict == 'failed' for r in rows)
                print('.. %-48s %4.0f s  %d rows%s' % (rel[:-3], seconds, len(rows), ', failed' if failed else ''),
                      flush=True)

    threads = [threading.Thread(target=worker, args=(s,)) for s in sets]
    for t in threads:
        t.start()
    for t in threads:
        t.join()

    rows = [r for rel in todo for r in results[rel]]
    print()
    print_table(rows)
    met = sum(1 for r in rows if r.verdict == 'met')
    missed = sum(1 for r in rows if r.verdict == 'missed')
    failed = sorted({r.bench for r in rows if r.verdict == 'failed'})
    try:
        os.makedirs(build, exist_ok=True)
        write_tsv(tsv, rows)
    except OSError as error:
        tsv = 'not written (%s)' % error
    print()
    print('%d rows met, %d missed, %d failed; %d of %d scripts failed; total %.0f s; load %s at the end' % (
        met, missed, len(rows) - met - missed, len(failed), len(todo), time.monotonic() - began, _load()))
    print('rows written to %s' % tsv)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
