#!/usr/bin/env python3
"""Writes the edge shapes of the scissor cut: SVG files under res/filter/cut/{free,pro}
and res/filter/cut/category.ini, which groups them by the name prefix before the
first "-".

A shape is read column by column. White is the photo's material, transparent is
cut away. The view box is 1000 units high; the first piece's cut line lies at
y = 400 and the second's at y = 600 (100 units either side of the middle, the
"baseline" the cut panel passes), so the upper white area gives the edge of the
piece before the band and the lower one the edge of the piece after it. The teeth
reach from each line into their piece. Tiled shapes are 1600 units wide, drawn for a
photo whose shorter side is 720 pixels (one unit, one pixel); shapes whose names
end in "-s" are 3200 units wide and are stretched over the whole edge.

Run from anywhere: python3 resources/generate_cutshapes.py
"""
import math
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "res", "filter", "cut")
HEIGHT = 1000
LINE1 = 400
LINE2 = 600
MATERIAL = "#ffffff"


def num(v):
    return ("%.2f" % v).rstrip("0").rstrip(".")


def profile_path(width, depth_of, steps):
    """The two white areas: depth_of(x) in 0..1 is how far the teeth reach into each
    piece at x (as a share of the depth), sampled at steps points."""
    xs = [width * i / steps for i in range(steps + 1)]
    top = [(x, LINE1 - depth_of(x)) for x in xs]
    # The second piece's edge runs in step with the first one's: where the first
    # piece has a notch the second has a tip, as one cut through paper leaves.
    bottom = [(x, LINE2 + (depth_of.reach - depth_of(x))) for x in xs]
    upper = "M0 0 H" + num(width) + " " + " ".join(
        f"L{num(x)} {num(y)}" for x, y in reversed(top)) + " Z"
    lower = f"M0 {HEIGHT} H{num(width)} " + " ".join(
        f"L{num(x)} {num(y)}" for x, y in reversed(bottom)) + " Z"
    return upper + " " + lower


class Depth:
    """A profile: a function of x scaled to reach units."""

    def __init__(self, reach, fn):
        self.reach = reach
        self.fn = fn

    def __call__(self, x):
        return self.reach * min(1.0, max(0.0, self.fn(x)))


def zigzag(period):
    return lambda x: 1 - abs((x % period) / period * 2 - 1)


def waves(period):
    return lambda x: 0.5 - 0.5 * math.cos(2 * math.pi * x / period)


def scallops(period):
    # Round bites: half circles between sharp points.
    def fn(x):
        t = (x % period) / period * 2 - 1
        return math.sqrt(max(0.0, 1 - t * t))
    return fn


def crenels(period):
    return lambda x: 1.0 if (x % period) < period / 2 else 0.0


def perforation(period):
    # A stamp's edge: small round holes, a straight edge between them.
    def fn(x):
        t = ((x % period) / period - 0.5) * 2.4
        return math.sqrt(max(0.0, 1 - t * t))
    return fn


def torn(width, seed, roughness):
    """Torn paper: sums of random waves that repeat over the shape's width, with
    fine fibres on top."""
    rnd = random.Random(seed)
    parts = []
    for octave in range(1, 7):
        cycles = rnd.randint(2, 4) * 2 ** (octave - 1)
        amp = roughness ** (octave - 1)
        parts.append((cycles, amp, rnd.uniform(0, 2 * math.pi)))
    total = sum(a for _, a, _ in parts)

    def fn(x):
        v = sum(a * math.sin(2 * math.pi * c * x / width + p) for c, a, p in parts)
        return 0.5 + 0.5 * v / total
    return fn


def write(folder, name, width, depth, steps):
    path = os.path.join(OUT, folder, name + ".svg")
    body = profile_path(width, depth, steps)
    text = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{num(width)}" height="{HEIGHT}" '
            f'viewBox="0 0 {num(width)} {HEIGHT}">\n'
            f'  <path fill="{MATERIAL}" d="{body}"/>\n</svg>\n')
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


TILE = 1600
STRETCH = 3200

# (folder, name, width, depth, samples)
SHAPES = [
    ("free", "zigzag-01", TILE, Depth(24, zigzag(80)), 40),
    ("free", "zigzag-02", TILE, Depth(40, zigzag(160)), 20),
    ("free", "wave-01", TILE, Depth(24, waves(100)), 320),
    ("free", "wave-02", TILE, Depth(40, waves(200)), 320),
    ("free", "scallop-01", TILE, Depth(20, scallops(80)), 800),
    ("free", "torn-01-s", STRETCH, Depth(40, torn(STRETCH, 11, 0.55)), 1600),
    ("free", "scissor-zigzag", TILE, Depth(12, zigzag(32)), 100),
    ("free", "scissor-wave", TILE, Depth(16, waves(64)), 400),
    ("pro", "zigzag-03", TILE, Depth(60, zigzag(320)), 10),
    ("pro", "wave-03", TILE, Depth(60, waves(400)), 320),
    ("pro", "scallop-02", TILE, Depth(36, scallops(160)), 800),
    ("pro", "crenel-01", TILE, Depth(30, crenels(100)), 3200),
    ("pro", "stamp-01", TILE, Depth(14, perforation(50)), 1600),
    ("pro", "torn-02-s", STRETCH, Depth(60, torn(STRETCH, 23, 0.65)), 1600),
    ("pro", "torn-03-s", STRETCH, Depth(30, torn(STRETCH, 37, 0.45)), 1600),
    ("pro", "wave-04-s", STRETCH, Depth(50, waves(STRETCH / 3)), 640),
    ("pro", "scissor-scallop", TILE, Depth(14, scallops(48)), 800),
]

CATEGORIES = """# The groups of the scissor cut's shape list: each lists the name prefixes of its
# shapes. Shapes whose names hold "-s" are stretched over the whole edge.

[edges]
title = Edges
prefix = zigzag, wave, scallop, crenel

[paper]
title = Paper
prefix = torn, stamp

[scissors]
title = Scissors
prefix = scissor
"""


def main():
    for folder in ("free", "pro"):
        os.makedirs(os.path.join(OUT, folder), exist_ok=True)
    for folder, name, width, depth, steps in SHAPES:
        write(folder, name, width, depth, steps)
    with open(os.path.join(OUT, "category.ini"), "w", encoding="utf-8") as f:
        f.write(CATEGORIES)


if __name__ == "__main__":
    main()
