#!/usr/bin/env python3
"""Runs the comparison scripts under bench/ once each and prints one table of what
they measured: benchmark, row, ours, peer, ratio, target, met / missed.

usage: summary.py ROOT BUILD [NAME...]
Runs the scripts bench/<area>/[<sub>/]*.sh whose path under bench/ holds one of the
NAMEs (all when none is given). A script that fails, times out (LV_BENCH_TIMEOUT
seconds, by default 1800) or prints no row it can read is reported as a row of its
own and the run goes on. The exit status is 0 whatever was missed: the table reports,
it does not gate.

The scripts print for people, so rows are read from the shapes they share:
  - a ratio to a peer: "... ours [unit] ... peer [unit] ... ours / peer = R", or
    "ours/peer R"; the target is the number after "target" on the line, else 1.0;
  - another ratio with a stated target: "... a / b ... = R ... target T";
  - a table whose header names the columns "ours", "peer" and "ours/peer": each row's
    first three numbers, with "<= T" as its target;
  - a time with a target of its own: "... 12.3 ms ... target [<|under|below] 100 ms";
  - "target missed: ..." lines, missed rows as they are.
A line saying "MISSED" or "met" is taken at its word."""

import os
import re
import subprocess
import sys
import time

NUM = r'-?\d+(?:\.\d+)?'
# A number standing alone: not part of a name such as "cv2" or "x264", nor of a size "6000x4000".
BARE = re.compile(r'(?<![\w.])(' + NUM + r')(?![\w.]|\.\d)')
WITH_UNIT = re.compile(r'(?<![\w.])(' + NUM + r')\s*(ms|s|MB|MiB|M)(?![\w])')
PEER_RATIO = re.compile(r'(?:ours\s*/\s*(?:peer|opencv|vips|target)\s*=?|\bratio\s*=?)\s*(' + NUM + r')', re.I)
OTHER_RATIO = re.compile(r'(\w[\w ]*?)\s*/\s*(\w+)(?:\s*\([^)]*\))?\s*=\s*(' + NUM + r')')
TARGET = re.compile(r'target[s]?\s*(?::|of)?\s*(?:<=|<|≤|under|below|at most)?\s*(' + NUM + r')\s*(ms|s|MB|x)?',
                    re.I)
LE = re.compile(r'<=\s*(' + NUM + r')')


class Row:
    def __init__(self, bench, name, ours='', peer='', ratio=None, target='', status=''):
        self.bench, self.name, self.ours, self.peer = bench, name, ours, peer
        self.ratio, self.target, self.status = ratio, target, status


def _clean(text):
    text = re.sub(r'\s+', ' ', text).strip(' :,;=-(')
    return text


def _verdict(line, value, target):
    if re.search(r'\bMISSED\b', line):
        return 'missed'
    if re.search(r'\bmet\b', line):
        return 'met'
    if target is None:
        return ''
    return 'met' if value <= target + 1e-9 else 'missed'


def _peer_row(bench, line, ratio_match):
    """A row with ours, a peer and their ratio."""
    before = line[:ratio_match.start()]
    ratio = float(ratio_match.group(1))
    timed = list(WITH_UNIT.finditer(before))
    # Ours is the last figure before the peer's in the peer's unit ("96 MB" may name the peer).
    timed = [m for m in timed if m.group(2) == timed[-1].group(2)] if timed else []
    values = [(m.start(), m.end(), m.group(1) + ' ' + m.group(2)) for m in timed]
    if len(values) < 2:
        values = [(m.start(), m.end(), m.group(1)) for m in BARE.finditer(before)]
    after = line[ratio_match.end():]
    target_match = TARGET.search(after)
    target = float(target_match.group(1)) if target_match else 1.0
    if len(values) >= 2:
        (s0, e0, ours), (s1, e1, peer) = values[-2], values[-1]
        name = _clean(re.sub(r'\bours\s*$', '', line[:s0].strip()))
        peer_name = _clean(line[e0:s1])
        peer = (peer_name[:40] + ' ' + peer).strip()
    else:
        name, ours, peer = _clean(before), '', ''
    return Row(bench, name, ours, peer, ratio, '<= %g' % target, _verdict(after, ratio, target))


def _other_ratio_row(bench, line, match):
    """A ratio of two of our own figures (x memcpy, peak / photo) with a stated target."""
    after = line[match.end():]
    target_match = TARGET.search(after)
    if not target_match:
        return None
    ratio = float(match.group(3))
    target = float(target_match.group(1))
    first = BARE.search(line)
    label = '%s / %s' % (match.group(1).split()[-1], match.group(2))
    name = _clean(line[:min(first.start(), match.start())]) if first else ''
    name = _clean(line[:match.end()].rsplit('=', 1)[0]) if not name or first.start() >= match.start() else \
        name + ', ' + label
    return Row(bench, name, '', '', ratio, '<= %g' % target, _verdict(after, ratio, target))


def _target_rows(bench, line):
    """Times with a target of their own, several to a line where a line holds several."""
    rows = []
    start = 0
    for match in TARGET.finditer(line):
        segment = re.sub(r'^\W*(?:met|MISSED)\W*', '', line[start:match.start()])
        values = list(WITH_UNIT.finditer(segment)) or list(BARE.finditer(segment))
        if values:
            value = values[-1]
            ours = float(value.group(1))
            target = float(match.group(1))
            ours_unit = value.group(2) if value.re is WITH_UNIT else ''
            unit = match.group(2) or ours_unit or ''
            if ours_unit == 'ms' and unit == 's':
                target *= 1000
                unit = 'ms'
            name = _clean(segment[:value.start()])
            rest = line[match.end():]
            rest = rest[:rest.find('target')] if 'target' in rest else rest
            status = _verdict(rest, ours, target)
            rows.append(Row(bench, name, value.group(0).strip(), '', None, ('<= %g %s' % (target, unit)).strip(),
                            status))
        start = match.end()
    return rows


def read_rows(bench, output):
    rows = []
    table = False
    for line in output.splitlines():
        if not line.strip():
            table = False
            continue
        lower = line.lower()
        if lower.lstrip().startswith('targets:'):
            continue
        if lower.lstrip().startswith('target missed:'):
            rows.append(Row(bench, _clean(line.split(':', 1)[1]), status='missed', target='see row'))
            continue
        if re.search(r"\bours\b", lower) and 'ours/peer' in lower.replace(' ', '') and not BARE.search(line):
            table = True
            continue
        match = PEER_RATIO.search(line)
        if match:
            rows.append(_peer_row(bench, line, match))
            continue
        if table:
            numbers = list(BARE.finditer(line))
            if len(numbers) >= 3:
                name = _clean(line[:numbers[0].start()])
                ratio = float(numbers[2].group(1))
                le = LE.search(line[numbers[2].end():])
                target = float(le.group(1)) if le else None
                rows.append(Row(bench, name, numbers[0].group(1), numbers[1].group(1), ratio,
                                '<= %g' % target if le else '', _verdict(line[numbers[2].end():], ratio, target)))
                continue
        match = OTHER_RATIO.search(line)
        if match:
            row = _other_ratio_row(bench, line, match)
            if row:
                rows.append(row)
                continue
        if TARGET.search(line):
            rows.extend(_target_rows(bench, line))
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


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    root, build, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    timeout = float(os.environ.get('LV_BENCH_TIMEOUT', '1800'))
    env = dict(os.environ, LV_BUILD_DIR=build)
    todo = scripts(root, names)
    if not todo:
        print('no comparison script under bench/ matches %s' % ' '.join(names))
        return 0
    rows = []
    failed = 0
    print('load %s on %d cores at the start; %d scripts' % (_load(), os.cpu_count() or 0, len(todo)), flush=True)
    for rel in todo:
        bench = rel[:-3]
        began = time.monotonic()
        print('.. %s' % bench, end='', flush=True)
        try:
            done = subprocess.run(['bash', os.path.join(root, 'bench', rel)], env=env, cwd=root,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout,
                                  stdin=subprocess.DEVNULL)
            output, code = done.stdout.decode(errors='replace'), done.returncode
            error = done.stderr.decode(errors='replace')
        except subprocess.TimeoutExpired as expired:
            output = (expired.stdout or b'').decode(errors='replace')
            code, error = None, 'timed out after %g s' % timeout
        print(' %.0f s' % (time.monotonic() - began), flush=True)
        found = read_rows(bench, output) if code == 0 else []
        if code != 0:
            failed += 1
            last = [l for l in (error + '\n' + output).splitlines() if l.strip()]
            why = error if code is None else 'exit %d: %s' % (code, last[-1] if last else 'no output')
            rows.append(Row(bench, 'script failed', status='failed', target=why[:120]))
        elif not found:
            rows.append(Row(bench, 'no row read from its output', status='unread'))
        rows.extend(found)

    head = ('benchmark', 'row', 'ours', 'peer', 'ratio', 'target', 'met / missed')
    table = [head] + [(r.bench, r.name[:60], r.ours, r.peer, '' if r.ratio is None else '%.2f' % r.ratio,
                       r.target, r.status or '-') for r in rows]
    widths = [max(len(t[i]) for t in table) for i in range(len(head))]
    print()
    for t in table:
        print('  '.join(c.ljust(w) for c, w in zip(t, widths)).rstrip())
    missed = sum(1 for r in rows if r.status == 'missed')
    met = sum(1 for r in rows if r.status == 'met')
    print()
    print('%d rows met, %d missed; %d of %d scripts failed; load %s at the end' % (met, missed, failed, len(todo),
                                                                                   _load()))
    return 0


if __name__ == '__main__':
    sys.exit(main())
