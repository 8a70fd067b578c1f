#!/usr/bin/env python3
"""Writes the shape masks of the resource bundle: one-colour SVG shapes on a
100 x 100 view box under res/shapes/{free,pro}, and res/shapes/category.ini, which
groups them by the name prefix before the first "-". The photo shows through where
a shape is opaque. Every shape is made here from circles, arcs and polygons; run it
again after a change.

Run from anywhere: python3 resources/generate_shapes.py
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "res", "shapes")
INK = "#1e1e1e"


def num(v):
    return ("%.2f" % v).rstrip("0").rstrip(".")


def polygon(points):
    return "M" + " L".join(f"{num(x)} {num(y)}" for x, y in points) + " Z"


def regular(n, r=48, cx=50, cy=50, turn=-90):
    return [(cx + r * math.cos(math.radians(turn + 360 * k / n)),
             cy + r * math.sin(math.radians(turn + 360 * k / n))) for k in range(n)]


def star(n, outer=48, inner=20, cx=50, cy=50):
    points = []
    for k in range(2 * n):
        r = outer if k % 2 == 0 else inner
        a = math.radians(-90 + 180 * k / n)
        points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(points)


def circle_path(cx, cy, r):
    # Clockwise, like every other outline here, so that overlaps join under the
    # non-zero fill rule instead of cutting holes.
    return (f"M{num(cx - r)} {num(cy)} A{num(r)} {num(r)} 0 1 1 {num(cx + r)} {num(cy)} "
            f"A{num(r)} {num(r)} 0 1 1 {num(cx - r)} {num(cy)} Z")


def rounded_square(r):
    a, b = 2, 98
    return (f"M{a + r} {a} H{b - r} A{r} {r} 0 0 1 {b} {a + r} V{b - r} A{r} {r} 0 0 1 {b - r} {b} "
            f"H{a + r} A{r} {r} 0 0 1 {a} {b - r} V{a + r} A{r} {r} 0 0 1 {a + r} {a} Z")


def heart(dip=30, width=1.0):
    w = 48 * width
    return (f"M50 {dip} C50 {dip - 14} {num(50 - w * 0.35)} 6 {num(50 - w * 0.7)} 8 "
            f"C{num(50 - w * 1.05)} 10 {num(50 - w)} 44 {num(50 - w * 0.8)} 56 "
            f"C{num(50 - w * 0.55)} 72 50 86 50 96 "
            f"C50 86 {num(50 + w * 0.55)} 72 {num(50 + w * 0.8)} 56 "
            f"C{num(50 + w)} 44 {num(50 + w * 1.05)} 10 {num(50 + w * 0.7)} 8 "
            f"C{num(50 + w * 0.35)} 6 50 {dip - 14} 50 {dip} Z")


def flower(petals, petal_r, ring_r, core_r=None):
    parts = [circle_path(50 + ring_r * math.cos(math.radians(-90 + 360 * k / petals)),
                         50 + ring_r * math.sin(math.radians(-90 + 360 * k / petals)), petal_r)
             for k in range(petals)]
    parts.append(circle_path(50, 50, core_r or ring_r))
    return " ".join(parts)


def scalloped(bumps, r=40, bump_r=9):
    return flower(bumps, bump_r, r, r)


def cloud():
    return " ".join([circle_path(30, 58, 20), circle_path(50, 42, 26), circle_path(72, 54, 22),
                     "M20 60 H82 V78 H20 Z", circle_path(22, 68, 12), circle_path(80, 68, 12)])


def bubble(rounded=True):
    if rounded:
        body = "M50 6 C76 6 96 22 96 42 C96 62 76 78 50 78 C44 78 38 77 33 75 L12 94 L18 70 C9 63 4 53 4 42 C4 22 24 6 50 6 Z"
    else:
        body = "M6 8 H94 V72 H40 L18 94 L22 72 H6 Z"
    return body


def thought_bubble():
    return " ".join([circle_path(50, 40, 34), circle_path(26, 34, 20), circle_path(74, 34, 20),
                     circle_path(50, 58, 22), circle_path(20, 82, 7), circle_path(10, 94, 4)])


def leaf():
    return "M50 2 C86 22 90 62 54 92 L50 98 L46 92 C10 62 14 22 50 2 Z"


def drop():
    return "M50 2 C50 2 16 44 16 64 C16 83 31 98 50 98 C69 98 84 83 84 64 C84 44 50 2 50 2 Z"


def moon():
    return "M62 4 A46 46 0 1 0 96 70 A38 38 0 1 1 62 4 Z"


def shield():
    return "M50 2 L92 16 C92 56 78 82 50 98 C22 82 8 56 8 16 Z"


def ticket():
    return ("M4 20 H96 V40 A10 10 0 0 0 96 60 V80 H4 V60 A10 10 0 0 0 4 40 Z")


def arch():
    return "M8 98 V46 A42 42 0 0 1 92 46 V98 Z"


def cross():
    return polygon([(34, 4), (66, 4), (66, 34), (96, 34), (96, 66), (66, 66), (66, 96), (34, 96), (34, 66),
                    (4, 66), (4, 34), (34, 34)])


SHAPES = {
    "free": {
        "circle-01": circle_path(50, 50, 48),
        "circle-02": flower(24, 5, 44, 44),
        "square-01": rounded_square(2),
        "square-02": rounded_square(18),
        "hexagon-01": polygon(regular(6)),
        "octagon-01": polygon(regular(8, turn=-67.5)),
        "triangle-01": polygon(regular(3, r=52, cy=58)),
        "diamond-01": polygon([(50, 2), (96, 50), (50, 98), (4, 50)]),
        "heart-01": heart(),
        "heart-02": heart(dip=24, width=0.9),
        "star-01": star(5, 50, 20, cy=53),
        "star-02": star(6, 48, 26),
        "flower-01": flower(5, 20, 26, 20),
        "flower-02": flower(8, 14, 32, 24),
        "cloud-01": cloud(),
        "bubble-01": bubble(True),
        "bubble-02": bubble(False),
    },
    "pro": {
        "star-03": star(12, 48, 36),
        "star-04": star(4, 48, 14),
        "heart-03": heart(dip=34, width=1.05),
        "bubble-03": thought_bubble(),
        "leaf-01": leaf(),
        "drop-01": drop(),
        "moon-01": moon(),
        "badge-01": scalloped(16),
        "shield-01": shield(),
        "ticket-01": ticket(),
        "arch-01": arch(),
        "cross-01": cross(),
    },
}

CATEGORIES = [
    ("basic", "Basic", "circle, square, hexagon, octagon, triangle, diamond, arch, cross"),
    ("hearts", "Hearts", "heart"),
    ("stars", "Stars", "star"),
    ("nature", "Nature", "flower, leaf, drop, cloud, moon"),
    ("speech", "Speech", "bubble"),
    ("labels", "Labels", "badge, shield, ticket"),
]


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    count = 0
    for folder, shapes in SHAPES.items():
        for name, d in shapes.items():
            write(os.path.join(OUT, folder, name + ".svg"),
                  '<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">\n'
                  f'  <path d="{d}" fill="{INK}" fill-rule="nonzero"/>\n</svg>\n')
            count += 1
    ini = "# The groups of the shape list: each lists the name prefixes of its shapes.\n"
    for section, title, prefixes in CATEGORIES:
        ini += f"\n[{section}]\ntitle = {title}\nprefix = {prefixes}\n"
    write(os.path.join(OUT, "category.ini"), ini)
    print(f"{count} shapes written to {OUT}")


if __name__ == "__main__":
    main()
