#!/usr/bin/env python3
"""Writes the collage templates of the bundle: ".cgt" files under res/collage/free
and res/collage/pro, named "N-k" for N regions (2 ... 10) and variant k.

A template is drawn in design units from the top-left corner of its design
rectangle. The four sides are fixed lines; every divider is a line from one
existing line to another, so that its end nodes sit inside those lines (T
junctions) and the editor can slide it along them. Variants: columns, rows, cut
trees (T junctions), grids whose full lines cross at fixed nodes, trees with
slanted dividers, and trees whose junction nodes can be dragged.

Run from anywhere: python3 resources/generate_collage_templates.py
"""
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "res", "collage")
MIN_SIDE = 150  # no cell thinner than this, in design units


class Design:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.nodes = []  # [x, y, movable]
        self.index = {}
        self.lines = []  # {"nodes": [ids], "move": bool, "ends": (a, b)}
        self.cells = []  # [x0, y0, x1, y1, top, bottom, left, right] (line ids)
        tl, tr = self.node(0, 0), self.node(w, 0)
        br, bl = self.node(w, h), self.node(0, h)
        top = self.line(tl, tr, False)
        right = self.line(tr, br, False)
        bottom = self.line(bl, br, False)
        left = self.line(tl, bl, False)
        self.cells.append([0, 0, w, h, top, bottom, left, right])

    def node(self, x, y):
        key = (round(x, 3), round(y, 3))
        if key not in self.index:
            self.index[key] = len(self.nodes)
            self.nodes.append([x, y, False])
        return self.index[key]

    def line(self, a, b, move):
        self.lines.append({"nodes": [a, b], "move": move, "ends": (a, b)})
        return len(self.lines) - 1

    def on(self, line, n):
        if n not in self.lines[line]["nodes"]:
            self.lines[line]["nodes"].append(n)

    def split(self, i, vertical, at, move=True):
        x0, y0, x1, y1, top, bottom, left, right = self.cells[i]
        if vertical:
            a, b = self.node(at, y0), self.node(at, y1)
            self.on(top, a)
            self.on(bottom, b)
            l = self.line(a, b, move)
            self.cells[i] = [x0, y0, at, y1, top, bottom, left, l]
            self.cells.append([at, y0, x1, y1, top, bottom, l, right])
        else:
            a, b = self.node(x0, at), self.node(x1, at)
            self.on(left, a)
            self.on(right, b)
            l = self.line(a, b, move)
            self.cells[i] = [x0, y0, x1, at, top, l, left, right]
            self.cells.append([x0, at, x1, y1, l, bottom, left, right])
        return l

    def corners(self, cell):
        x0, y0, x1, y1 = cell[:4]
        return [self.node(x0, y0), self.node(x1, y0), self.node(x1, y1), self.node(x0, y1)]


def snap(v):
    return int(round(v / 10.0)) * 10


def equal_strips(d, n, vertical):
    size = d.w if vertical else d.h
    for k in range(1, n):
        last = len(d.cells) - 1
        d.split(last, vertical, snap(size * k / n))


def cut_tree(d, n, rng):
    while len(d.cells) < n:
        order = sorted(range(len(d.cells)), key=lambda i: -(d.cells[i][2] - d.cells[i][0]) * (d.cells[i][3] - d.cells[i][1]))
        for i in order:
            x0, y0, x1, y1 = d.cells[i][:4]
            cw, ch = x1 - x0, y1 - y0
            vertical = cw > ch if abs(cw - ch) > 60 else rng.random() < 0.5
            span, lo = (cw, x0) if vertical else (ch, y0)
            if span < 2 * MIN_SIDE:
                vertical = not vertical
                span, lo = (cw, x0) if vertical else (ch, y0)
                if span < 2 * MIN_SIDE:
                    continue
            at = snap(lo + span * rng.uniform(0.36, 0.64))
            at = max(lo + MIN_SIDE, min(lo + span - MIN_SIDE, at))
            # Two junctions on one point from opposite sides would join two lines.
            if any(abs((nx if vertical else ny) - at) < 20 for nx, ny, _ in d.nodes
                   if (ny in (y0, y1) if vertical else nx in (x0, x1))
                   and not (nx, ny) in ((x0, y0), (x1, y0), (x0, y1), (x1, y1))):
                at = snap(at + 40)
            d.split(i, vertical, at)
            break
        else:
            raise RuntimeError("no cell left to split")


def grid(d, rows, cols):
    """Full lines across the design: inner grid points are fixed crossings."""
    xs = [snap(d.w * c / cols) for c in range(cols + 1)]
    ys = [snap(d.h * r / rows) for r in range(rows + 1)]
    ids = [[d.node(x, y) for x in xs] for y in ys]
    top, right, bottom, left = 0, 1, 2, 3
    for c in range(1, cols):
        d.on(top, ids[0][c])
        d.on(bottom, ids[rows][c])
        l = d.line(ids[0][c], ids[rows][c], True)
        for r in range(1, rows):
            d.on(l, ids[r][c])
    for r in range(1, rows):
        d.on(left, ids[r][0])
        d.on(right, ids[r][cols])
        l = d.line(ids[r][0], ids[r][cols], True)
        for c in range(1, cols):
            d.on(l, ids[r][c])
    d.cells = []
    for r in range(rows):
        for c in range(cols):
            d.cells.append([xs[c], ys[r], xs[c + 1], ys[r + 1], None, None, None, None])


def slant(d, rng, count):
    """Tilts dividers that carry no other slanted line: the top (or left) end slides
    along its carrier, and the junctions on the divider follow it."""
    tilted = set()
    carriers = set()
    for li in rng.sample(range(4, len(d.lines)), len(d.lines) - 4):
        if len(tilted) >= count:
            break
        line = d.lines[li]
        a, b = line["ends"]
        ax, ay, _ = d.nodes[a]
        bx, by, _ = d.nodes[b]
        vertical = ax == bx
        on_carrier = [c for c, other in enumerate(d.lines) if c != li and a in other["nodes"]]
        if li in carriers or any(c in tilted for c in on_carrier):
            continue
        # The carrier of the moved end must leave room on both sides.
        inner = [n for n in line["nodes"] if n not in (a, b)]
        if any(c in tilted for c, other in enumerate(d.lines) for n in inner if n in other["ends"]):
            continue
        shift = rng.choice((-1, 1)) * 60
        if vertical:
            d.nodes[a][0] = ax + shift
            nx0, ny0, nx1, ny1 = ax + shift, ay, bx, by
            for n in inner:
                y = d.nodes[n][1]
                d.nodes[n][0] = nx0 + (y - ny0) * (nx1 - nx0) / (ny1 - ny0)
        else:
            d.nodes[a][1] = ay + shift
            nx0, ny0, nx1, ny1 = ax, ay + shift, bx, by
            for n in inner:
                x = d.nodes[n][0]
                d.nodes[n][1] = ny0 + (x - nx0) * (ny1 - ny0) / (nx1 - nx0)
        tilted.add(li)
        carriers.update(on_carrier)
    return len(tilted)


def junctions_movable(d):
    for line in d.lines[4:]:
        for n in line["ends"]:
            d.nodes[n][2] = True


def write(d, name, folder, note, regions):
    path = os.path.join(OUT, folder, name + ".cgt")
    def num(v):
        return ("%.2f" % v).rstrip("0").rstrip(".")
    out = ["# %s: %s" % (name, note), "size=%d,%d" % (d.w, d.h)]
    for x, y, move in d.nodes:
        out.append("node=%s,%s:%s" % (num(x), num(y), "move=1" if move else ""))
    for line in d.lines:
        out.append("line=%s:%s" % (",".join(str(n) for n in line["nodes"]), "move=1" if line["move"] else ""))
    for ring in regions:
        out.append("region=" + ",".join(str(n) for n in ring))
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(out) + "\n")


def rings(d):
    return [d.corners(c) for c in d.cells]


SIZES = [(1200, 900), (900, 1200), (1000, 1000), (1500, 1000), (1000, 1500)]
GRIDS = {4: (2, 2), 6: (2, 3), 8: (2, 4), 9: (3, 3), 10: (2, 5)}


def shape(d):
    """The cells as fractions of the design, coarsely: equal for layouts that look alike."""
    return tuple(sorted((round(c[0] / d.w, 1), round(c[1] / d.h, 1), round(c[2] / d.w, 1), round(c[3] / d.h, 1))
                        for c in d.cells))


def distinct_cut_tree(size, n, rng, seen):
    for _ in range(40):
        d = Design(*size)
        cut_tree(d, n, rng)
        if shape(d) not in seen:
            break
    seen.add(shape(d))
    return d


def variants(n):
    rng = random.Random(7000 + n)
    out = []
    seen = set()
    d = Design(1200, 900)
    equal_strips(d, n, True)
    seen.add(shape(d))
    out.append((d, "columns", rings(d)))
    d = Design(900, 1200)
    equal_strips(d, n, False)
    seen.add(shape(d))
    out.append((d, "rows", rings(d)))
    for k in range(2 if n < 6 else 3):
        d = distinct_cut_tree(SIZES[(n + k) % len(SIZES)], n, rng, seen)
        out.append((d, "cut tree with T junctions", rings(d)))
    if n in GRIDS:
        r, c = GRIDS[n]
        d = Design(1200 if c >= r else 900, 900 if c >= r else 1200)
        grid(d, r, c)
        out.append((d, "grid of full lines crossing at fixed nodes", rings(d)))
    d = distinct_cut_tree(SIZES[n % len(SIZES)], n, rng, seen)
    slant(d, rng, 1 if n < 4 else 2)
    out.append((d, "slanted dividers", rings(d)))
    if n >= 3:
        d = distinct_cut_tree(SIZES[(n + 2) % len(SIZES)], n, rng, seen)
        junctions_movable(d)
        out.append((d, "junctions that can be dragged", rings(d)))
    return out


def main():
    for folder in ("free", "pro"):
        os.makedirs(os.path.join(OUT, folder), exist_ok=True)
        for old in os.listdir(os.path.join(OUT, folder)):
            if old.endswith(".cgt"):
                os.remove(os.path.join(OUT, folder, old))
    total = 0
    for n in range(2, 11):
        for k, (d, note, regions) in enumerate(variants(n), start=1):
            assert len(regions) == n
            write(d, "%d-%d" % (n, k), "free" if k <= 3 else "pro", note, regions)
            total += 1
    print("wrote %d templates" % total)


if __name__ == "__main__":
    main()
