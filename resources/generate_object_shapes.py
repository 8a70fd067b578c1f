#!/usr/bin/env python3
"""Writes the figure library of shape objects: SVG outlines under
res/object/shapes/{free,pro}, res/object/shapes/category.ini (categories by the
name prefix before the first "-"), the category glyphs under
svg/object/shapes/category (rendered to PNG at build time), the glyphs of the
picker's basic shape row under svg/themes/basic and the picker's background
picture res/themes/basic/object_figure_bg.jpg (through cjpeg).

Naming: a figure whose name ends in "-f" is fill only (it has no outline form);
".csvg" files join two pieces left and right, and the pieces are named "-c" so
that the picker does not list them on their own. Every figure is made here from
circles, arcs and polygons; run it again after a change.

Run from anywhere: python3 resources/generate_object_shapes.py
"""
import math
import os
import shutil
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "res", "object", "shapes")
CATEGORY_SVG = os.path.join(HERE, "svg", "object", "shapes", "category")
THEME_SVG = os.path.join(HERE, "svg", "themes", "basic")
BACKGROUND = os.path.join(HERE, "res", "themes", "basic", "object_figure_bg.jpg")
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
    return (f"M{num(cx - r)} {num(cy)} A{num(r)} {num(r)} 0 1 1 {num(cx + r)} {num(cy)} "
            f"A{num(r)} {num(r)} 0 1 1 {num(cx - r)} {num(cy)} Z")


def heart(dip=30):
    w = 48
    return (f"M50 {dip} C50 {dip - 14} {num(50 - w * 0.35)} 6 {num(50 - w * 0.7)} 8 "
            f"C{num(50 - w * 1.05)} 10 {num(50 - w)} 44 {num(50 - w * 0.8)} 56 "
            f"C{num(50 - w * 0.55)} 72 50 86 50 96 "
            f"C50 86 {num(50 + w * 0.55)} 72 {num(50 + w * 0.8)} 56 "
            f"C{num(50 + w)} 44 {num(50 + w * 1.05)} 10 {num(50 + w * 0.7)} 8 "
            f"C{num(50 + w * 0.35)} 6 50 {dip - 14} 50 {dip} Z")


def arrow(width, height, head, stem):
    """A right-pointing block arrow in a width x height box."""
    mid = height / 2
    return polygon([(0, mid - stem / 2), (width - head, mid - stem / 2), (width - head, 0), (width, mid),
                    (width - head, height), (width - head, mid + stem / 2), (0, mid + stem / 2)])


def chevron(width, height, depth):
    mid = height / 2
    return polygon([(0, 0), (width - depth, 0), (width, mid), (width - depth, height), (0, height),
                    (depth, mid)])


def double_arrow(width, height, head, stem):
    mid = height / 2
    return polygon([(0, mid), (head, 0), (head, mid - stem / 2), (width - head, mid - stem / 2),
                    (width - head, 0), (width, mid), (width - head, height), (width - head, mid + stem / 2),
                    (head, mid + stem / 2), (head, height)])


def curved_arrow():
    # A quarter turn with a head at its end.
    return ("M10 90 L10 60 A50 50 0 0 1 60 10 L70 10 L70 0 L96 22 L70 44 L70 34 L60 34 "
            "A26 26 0 0 0 34 60 L34 90 Z")


def bubble(round_corners):
    r = 14 if round_corners else 0
    a, b, h = 2, 98, 70
    if r:
        body = (f"M{a + r} {a} H{b - r} A{r} {r} 0 0 1 {b} {a + r} V{h - r} A{r} {r} 0 0 1 {b - r} {h} "
                f"H40 L22 96 L26 {h} H{a + r} A{r} {r} 0 0 1 {a} {h - r} V{a + r} A{r} {r} 0 0 1 {a + r} {a} Z")
    else:
        body = f"M{a} {a} H{b} V{h} H40 L22 96 L26 {h} H{a} Z"
    return body


def thought():
    parts = [circle_path(50, 38, 34), circle_path(20, 78, 9), circle_path(8, 94, 5)]
    return " ".join(parts)


def cloud():
    return ("M24 80 A18 18 0 0 1 22 44 A24 24 0 0 1 66 32 A20 20 0 0 1 96 54 A14 14 0 0 1 84 80 Z")


def moon():
    return "M62 4 A46 46 0 1 0 96 70 A38 38 0 1 1 62 4 Z"


def drop():
    return "M50 2 C62 26 86 48 86 66 A36 36 0 0 1 14 66 C14 48 38 26 50 2 Z"


def leaf():
    return "M6 94 C6 40 40 6 94 6 C94 60 60 94 6 94 Z"


def cross(arm=30):
    a, b = 50 - arm / 2, 50 + arm / 2
    return polygon([(a, 2), (b, 2), (b, a), (98, a), (98, b), (b, b), (b, 98), (a, 98), (a, b), (2, b),
                    (2, a), (a, a)])


def flower(petals=6):
    parts = []
    for k in range(petals):
        t = math.radians(360 * k / petals)
        parts.append(circle_path(50 + 26 * math.cos(t), 50 + 26 * math.sin(t), 22))
    parts.append(circle_path(50, 50, 16))
    return " ".join(parts)


def sun():
    parts = [circle_path(50, 50, 22)]
    for k in range(12):
        t = math.radians(30 * k)
        tip = (50 + 48 * math.cos(t), 50 + 48 * math.sin(t))
        left = (50 + 28 * math.cos(t - 0.12), 50 + 28 * math.sin(t - 0.12))
        right = (50 + 28 * math.cos(t + 0.12), 50 + 28 * math.sin(t + 0.12))
        parts.append(polygon([left, tip, right]))
    return " ".join(parts)


def ribbon():
    return polygon([(0, 10), (100, 10), (88, 30), (100, 50), (0, 50), (12, 30)])


def banner():
    return ("M0 12 Q50 0 100 12 L100 48 Q50 36 0 48 Z")


def badge(points=16):
    return star(points, 48, 40)


def shield():
    return "M50 2 L94 16 C94 60 76 84 50 98 C24 84 6 60 6 16 Z"


def bracket_piece():
    return "M30 0 L0 0 L0 100 L30 100 L30 90 L10 90 L10 10 L30 10 Z"


def brace_piece():
    return ("M30 0 C12 0 12 8 12 24 C12 40 10 46 0 50 C10 54 12 60 12 76 C12 92 12 100 30 100 "
            "L30 92 C20 92 20 88 20 76 C20 60 18 52 12 50 C18 48 20 40 20 24 C20 12 20 8 30 8 Z")


def paren_piece():
    return "M30 0 C0 20 0 80 30 100 L34 94 C10 76 10 24 34 6 Z"


def svg(path, width=100, height=100):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{num(width)}" height="{num(height)}" '
            f'viewBox="0 0 {num(width)} {num(height)}">\n'
            f'  <path d="{path}" fill="{INK}"/>\n</svg>\n')


def compound(piece, spacing):
    return ('{\n  "type": "left-right",\n  "spacing": %s,\n  "left": { "file": "%s" },\n'
            '  "right": { "file": "%s", "transform": "mirror" }\n}\n' % (spacing, piece, piece))


# name -> (svg text, folder)
FIGURES = {}


def figure(name, path, width=100, height=100, folder="free"):
    FIGURES[name + ".svg"] = (svg(path, width, height), folder)


figure("triangle-01", polygon(regular(3, 52, 50, 60)))
figure("triangle-02", polygon([(2, 98), (2, 2), (98, 98)]))
figure("diamond-01", polygon([(50, 2), (98, 50), (50, 98), (2, 50)]))
figure("pentagon-01", polygon(regular(5)))
figure("hexagon-01", polygon(regular(6, turn=0)))
figure("octagon-01", polygon(regular(8, turn=22.5)))
figure("star-01", star(5))
figure("star-02", star(6, 48, 26))
figure("star-03", star(8, 48, 30), folder="pro")
figure("star-burst-f", star(24, 48, 38), folder="pro")
figure("cross-01", cross())
figure("heart-01", heart())
figure("heart-02", heart(38), folder="pro")
figure("moon-01", moon())
figure("drop-01", drop())

figure("arrow-01", arrow(100, 50, 30, 22), 100, 50)
figure("arrow-02", arrow(100, 60, 44, 30), 100, 60)
figure("arrow-03", double_arrow(100, 50, 28, 22), 100, 50)
figure("arrow-04", curved_arrow())
figure("chevron-01", chevron(100, 60, 26), 100, 60)
figure("chevron-02", chevron(60, 100, 30), 60, 100, folder="pro")

figure("bubble-01", bubble(False))
figure("bubble-02", bubble(True))
figure("bubble-03-f", thought(), folder="pro")
figure("cloud-01", cloud())

figure("badge-01-f", badge())
figure("shield-01", shield())
figure("ribbon-01", ribbon(), 100, 60)
figure("banner-01", banner(), 100, 60, folder="pro")

figure("leaf-01", leaf())
figure("flower-01-f", flower())
figure("sun-01-f", sun())

# The pieces of the compound figures, and the figures that join them.
figure("bracket-01-c", bracket_piece(), 30, 100)
figure("brace-01-c", brace_piece(), 30, 100)
figure("paren-01-c", paren_piece(), 34, 100)
COMPOUNDS = {
    "bracket-01.csvg": (compound("bracket-01-c.svg", 1.5), "free"),
    "brace-01.csvg": (compound("brace-01-c.svg", 1.5), "free"),
    "paren-01.csvg": (compound("paren-01-c.svg", 2), "pro"),
}

# id, title, prefixes, icon
CATEGORIES = [
    ("basic", "Basic", ["triangle", "diamond", "pentagon", "hexagon", "octagon", "cross"], "basic"),
    ("symbols", "Symbols", ["star", "heart", "moon", "drop"], "symbols"),
    ("arrows", "Arrows", ["arrow", "chevron"], "arrows"),
    ("callouts", "Callouts", ["bubble", "cloud"], "callouts"),
    ("labels", "Labels", ["badge", "shield", "ribbon", "banner"], "labels"),
    ("nature", "Nature", ["leaf", "flower", "sun", "cloud", "drop"], "nature"),
    ("brackets", "Brackets", ["bracket", "brace", "paren"], "brackets"),
]

# Category glyphs, 20 x 20.
ICONS = {
    "basic": '<rect x="3" y="3" width="9" height="9"/><circle cx="13" cy="13" r="5"/>',
    "symbols": f'<path d="{star(5, 9, 4, 10, 10)}"/>',
    "arrows": '<path d="M2 8 H12 V4 L18 10 L12 16 V12 H2 Z"/>',
    "callouts": '<path d="M3 3 H17 V13 H9 L5 17 V13 H3 Z"/>',
    "labels": '<path d="M2 5 H18 L15 10 L18 15 H2 L5 10 Z"/>',
    "nature": '<path d="M3 17 C3 8 8 3 17 3 C17 12 12 17 3 17 Z"/>',
    "brackets": '<path d="M7 2 H3 V18 H7 V16 H5 V4 H7 Z M13 2 H17 V18 H13 V16 H15 V4 H13 Z"/>',
}

# The basic shape row of the picker, 24 x 24 glyphs.
STROKE = 'fill="none" stroke="#000000" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"'
BASIC = {
    "object_figure_arrow": f'<path d="M4 20 L19 5 M11 5 H19 V13" {STROKE}/>',
    "object_figure_line": f'<path d="M4 20 L20 4" {STROKE}/>',
    "object_figure_box": f'<rect x="4" y="6" width="16" height="12" {STROKE}/>',
    "object_figure_filledbox": '<rect x="4" y="6" width="16" height="12"/>',
    "object_figure_roundedbox": f'<rect x="4" y="6" width="16" height="12" rx="3.5" {STROKE}/>',
    "object_figure_filledroundedbox": '<rect x="4" y="6" width="16" height="12" rx="3.5"/>',
    "object_figure_circle": f'<circle cx="12" cy="12" r="8" {STROKE}/>',
    "object_figure_filledcircle": '<circle cx="12" cy="12" r="8"/>',
}


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def background(width=400, height=400):
    """A dark slate picture with a soft light in its middle, as a binary PPM."""
    rows = bytearray()
    cx, cy = width / 2, height / 2
    reach = math.hypot(cx, cy)
    for y in range(height):
        for x in range(width):
            t = math.hypot(x - cx, y - cy) / reach
            v = 0.5 * (1 + math.cos(math.pi * min(t, 1.0)))
            rows += bytes((int(44 + 26 * v), int(48 + 28 * v), int(56 + 32 * v)))
    return b"P6\n%d %d\n255\n" % (width, height) + bytes(rows)


def main():
    for sub in ("free", "pro"):
        folder = os.path.join(OUT, sub)
        if os.path.isdir(folder):
            shutil.rmtree(folder)
    for name, (text, sub) in list(FIGURES.items()) + list(COMPOUNDS.items()):
        write(os.path.join(OUT, sub, name), text)
    # A compound finds its pieces beside it.
    for name, (text, sub) in COMPOUNDS.items():
        piece = name.replace(".csvg", "-c.svg")
        if FIGURES[piece][1] != sub:
            write(os.path.join(OUT, sub, piece), FIGURES[piece][0])

    lines = ["# The categories of the figure picker: the figures of free/ and pro/ whose name",
             "# starts with one of the prefixes (before the first \"-\"), and the glyph of the",
             "# category button in category/. Written by resources/generate_object_shapes.py.", ""]
    for ident, title, prefixes, icon in CATEGORIES:
        lines += [f"[{ident}]", f"title = {title}", f"prefix = {', '.join(prefixes)}", f"icon = {icon}", ""]
    write(os.path.join(OUT, "category.ini"), "\n".join(lines))

    if os.path.isdir(CATEGORY_SVG):
        shutil.rmtree(CATEGORY_SVG)
    for icon, body in ICONS.items():
        write(os.path.join(CATEGORY_SVG, icon + "_ico.svg"),
              f'<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20">{body}</svg>\n')
    for name, body in BASIC.items():
        write(os.path.join(THEME_SVG, name + "_ico.svg"),
              f'<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">{body}</svg>\n')

    ppm = background()
    result = subprocess.run(["cjpeg", "-quality", "85", "-optimize"], input=ppm, stdout=subprocess.PIPE,
                            check=True)
    os.makedirs(os.path.dirname(BACKGROUND), exist_ok=True)
    with open(BACKGROUND, "wb") as f:
        f.write(result.stdout)


if __name__ == "__main__":
    main()
