#!/usr/bin/env python3
"""Writes the frame templates of the resource bundle: ".frt" templates with their
SVG drawings, background drawings ("-b.svg") and masks ("-m.svg") under
res/frames/{free,pro,test}, the categories res/frames/category.ini, and under
frames/ the SVG sources of the PNG drawings and of every template's swatch
("-t.png"), which the build renders into the bundle. The set covers the four
layouts (nine parts, stretch, crop, edge), the four edge rules of the nine-part
layout, SVG and PNG drawings, "fill", "-b.svg" and "file:" backgrounds and masks.
Every drawing is made here from simple shapes; run it again after a change."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.join(HERE, "res", "frames")
SRC = os.path.join(HERE, "frames")
SWATCH = 142  # pixels; the frame list shows swatches at 71 x 71, twice for dense screens


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def svg(w, h, body, size=None):
    dims = f'width="{size[0]}" height="{size[1]}" ' if size else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" {dims}viewBox="0 0 {w} {h}">\n'
            f'{body}</svg>\n')


def ring(w, h, inset, width, fill, extra=""):
    """A band between two rectangles inset from the drawing's edge."""
    a, b = inset, inset + width
    d = (f"M{a} {a}H{w - a}V{h - a}H{a}Z "
         f"M{b} {b}V{h - b}H{w - b}V{b}Z")
    return f'  <path d="{d}" fill="{fill}" fill-rule="evenodd"{extra}/>\n'


def bevel(w, h, inset, width, stops, steps):
    """A band shaded across its width in rings of solid colour, so that every edge
    looks the same along its length and pieces cut from it tile without seams."""
    def colour(t):
        for (a, ca), (b, cb) in zip(stops, stops[1:]):
            if a <= t <= b:
                f = (t - a) / (b - a) if b > a else 0
                ra, ga, ba = (int(ca[i:i + 2], 16) for i in (1, 3, 5))
                rb, gb, bb = (int(cb[i:i + 2], 16) for i in (1, 3, 5))
                return "#%02x%02x%02x" % (round(ra + (rb - ra) * f), round(ga + (gb - ga) * f),
                                          round(ba + (bb - ba) * f))
        return stops[-1][1]
    out = ""
    step = width / steps
    for k in range(steps):
        out += ring(w, h, round(inset + k * step, 2), round(step + 0.02, 2), colour((k + 0.5) / steps))
    return out


# ---------------------------------------------------------------- drawings

def classic01():
    """Gilded moulding, nine parts of 90, plain tiling: the bands run unchanged
    along every edge, rosettes sit in the corners."""
    w = h = 720
    body = bevel(w, h, 0, 90, [(0, "#7a5418"), (0.45, "#f3d98b"), (1, "#8c6220")], 30)
    body += ring(w, h, 0, 6, "#4a3210")
    body += ring(w, h, 22, 8, "#fff3c4", ' opacity="0.7"')
    body += ring(w, h, 52, 4, "#5c3e12", ' opacity="0.8"')
    body += ring(w, h, 78, 12, "#3b280c")
    for cx, cy in ((45, 45), (675, 45), (45, 675), (675, 675)):
        body += f'  <circle cx="{cx}" cy="{cy}" r="30" fill="#5c3e12"/>\n'
        body += f'  <circle cx="{cx}" cy="{cy}" r="22" fill="#f7e3a1"/>\n'
        for k in range(8):
            body += (f'  <ellipse cx="{cx}" cy="{cy - 13}" rx="5" ry="10" fill="#b8862b" '
                     f'transform="rotate({k * 45} {cx} {cy})"/>\n')
        body += f'  <circle cx="{cx}" cy="{cy}" r="6" fill="#7a5418"/>\n'
    return svg(w, h, body)


def classic02():
    """Silver beads every 45 along a moulding of 70: stretched tiles keep whole
    beads on any length."""
    w = h = 680
    body = bevel(w, h, 0, 70, [(0, "#6d7278"), (0.5, "#eef1f4"), (1, "#7c8288")], 28)
    body += ring(w, h, 0, 4, "#3c4046")
    body += ring(w, h, 64, 6, "#2f3338")
    for k in range(12):
        c = 70 + 22.5 + 45 * k
        for x, y in ((c, 35), (c, h - 35), (35, c), (w - 35, c)):
            body += f'  <circle cx="{x}" cy="{y}" r="14" fill="#d9dde2" stroke="#555a60" stroke-width="3"/>\n'
    for cx, cy in ((35, 35), (645, 35), (35, 645), (645, 645)):
        body += f'  <rect x="{cx - 22}" y="{cy - 22}" width="44" height="44" rx="6" fill="#555a60"/>\n'
        body += f'  <rect x="{cx - 14}" y="{cy - 14}" width="28" height="28" rx="4" fill="#eef1f4"/>\n'
    return svg(w, h, body)


def classic02_mask():
    """Holes punched through the beads' centres."""
    w = h = 680
    body = ""
    for k in range(12):
        c = 70 + 22.5 + 45 * k
        for x, y in ((c, 35), (c, h - 35), (35, c), (w - 35, c)):
            body += f'  <circle cx="{x}" cy="{y}" r="5" fill="#000"/>\n'
    return svg(w, h, body)


def modern01():
    """Two hairlines around a wide margin, stretched with the photo; the margin is
    the background the user fills."""
    w, h = 600, 400
    body = ring(w, h, 14, 3, "#202020")
    body += ring(w, h, 50, 2, "#202020")
    return svg(w, h, body)


def modern02():
    """An instant-print card: the photo is cut to the square window."""
    w, h = 540, 640
    d = f"M0 0H{w}V{h}H0Z M30 30V510H510V30Z"
    body = f'  <path d="{d}" fill="#fbfaf6" fill-rule="evenodd"/>\n'
    body += f'  <path d="M0.5 0.5H{w - 0.5}V{h - 0.5}H0.5Z" fill="none" stroke="#d6d2c8"/>\n'
    body += '  <path d="M29 29H511V511H29Z" fill="none" stroke="#c8c3b8" stroke-width="2"/>\n'
    return svg(w, h, body)


def modern02_background():
    """Faint ruled lines of the card's writing space."""
    w, h = 540, 640
    body = ""
    for y in (560, 590):
        body += f'  <path d="M60 {y}H480" stroke="#b9c7d8" stroke-width="2"/>\n'
    return svg(w, h, body)


def film(horizontal):
    """Sprocket strips of a film, drawn along two opposite edges."""
    w, h = (720, 480) if horizontal else (480, 720)
    body = ""
    length = w if horizontal else h
    for band in (0, 420):
        x, y, bw, bh = (0, band, w, 60) if horizontal else (band, 0, 60, h)
        body += f'  <rect x="{x}" y="{y}" width="{bw}" height="{bh}" fill="#141414"/>\n'
        for k in range(length // 30):
            a = k * 30 + 9
            hx, hy, hw, hh = (a, band + 20, 12, 20) if horizontal else (band + 20, a, 20, 12)
            body += f'  <rect x="{hx}" y="{hy}" width="{hw}" height="{hh}" rx="3" fill="#f2efe6"/>\n'
    return svg(w, h, body)


def classic03(size=None):
    """Dark wood with a gilt inner line and diamonds every 60: justified tiles keep
    the diamonds unscaled with even gaps."""
    w = h = 700
    body = bevel(w, h, 0, 80, [(0, "#2a160b"), (0.5, "#5a3218"), (1, "#24130a")], 20)
    body += ring(w, h, 70, 10, "#d8b25a")
    body += ring(w, h, 8, 3, "#8a5a2e")
    for k in range(9):
        c = 80 + 30 + 60 * k
        for x, y in ((c, 38), (c, h - 38), (38, c), (w - 38, c)):
            body += (f'  <path d="M{x} {y - 14}L{x + 14} {y}L{x} {y + 14}L{x - 14} {y}Z" fill="#d8b25a" '
                     f'opacity="0.85"/>\n')
    for cx, cy in ((40, 40), (660, 40), (40, 660), (660, 660)):
        body += f'  <circle cx="{cx}" cy="{cy}" r="20" fill="#d8b25a"/>\n'
        body += f'  <circle cx="{cx}" cy="{cy}" r="11" fill="#3a1f0e"/>\n'
    return svg(w, h, body, size)


def wood01(size=None):
    """Pale wood whose grain runs along each edge; the edges are stretched."""
    w = h = 720
    body = ring(w, h, 0, 60, "#c89a62")
    for inset, color in ((6, "#b3844f"), (17, "#d8b07c"), (29, "#a97a46"), (41, "#d2a771"), (52, "#9c6e3c")):
        body += ring(w, h, inset, 3, color)
    # Mitred corners.
    for x1, y1, x2, y2 in ((0, 0, 60, 60), (720, 0, 660, 60), (0, 720, 60, 660), (720, 720, 660, 660)):
        body += f'  <path d="M{x1} {y1}L{x2} {y2}" stroke="#6f4a24" stroke-width="2"/>\n'
    return svg(w, h, body, size)


def wood01_background():
    """A cream mat under the wood frame."""
    return svg(720, 720, '  <rect width="720" height="720" fill="#efe6d2"/>\n'
                         '  <path d="M100 100H620V620H100Z" fill="none" stroke="#d9cdb2" stroke-width="4"/>\n')


def modern03(size=None):
    """A white mat with a soft inner shade, lying under the photo."""
    w, h = 400, 300
    body = '  <rect width="400" height="300" fill="#ffffff"/>\n'
    body += ring(w, h, 0, 2, "#d0d0d0")
    body += '  <path d="M36 36H364V264H36Z" fill="#8a8a8a" opacity="0.35"/>\n'
    return svg(w, h, body, size)


def test01():
    """Each of the nine parts in its own colour, for checking layouts by eye."""
    w = h = 300
    body = ""
    parts = [((0, 0, 60, 60), "#e6194b"), ((240, 0, 60, 60), "#3cb44b"), ((0, 240, 60, 60), "#4363d8"),
             ((240, 240, 60, 60), "#f58231"), ((60, 0, 180, 40), "#911eb4"), ((60, 260, 180, 40), "#46f0f0"),
             ((0, 60, 30, 180), "#f032e6"), ((270, 60, 30, 180), "#bcf60c")]
    for (x, y, pw, ph), color in parts:
        body += f'  <rect x="{x}" y="{y}" width="{pw}" height="{ph}" fill="{color}"/>\n'
    for k in range(6):
        body += f'  <rect x="{60 + 30 * k}" y="0" width="4" height="40" fill="#ffffff"/>\n'
    return svg(w, h, body)


def test02(size=None):
    """Two checked strips for the edge layout in PNG form."""
    w, h = 400, 300
    body = ""
    for band in (0, 260):
        for k in range(20):
            color = "#202020" if k % 2 == 0 else "#e0e0e0"
            body += f'  <rect x="{k * 20}" y="{band}" width="20" height="40" fill="{color}"/>\n'
    return svg(w, h, body, size)


# ---------------------------------------------------------------- templates

# name: (folder, template text, drawing kind, drawing, extras)
# kind "svg": the drawing goes into the bundle as it is; "png": its SVG source is
# rendered at build time. extras: (suffix, text) files beside the template.
TEMPLATES = [
    ("free", "classic-01", "reference_size=720\ncorner=90 90 90 90\nmargin=90 90 90 90\n", "svg", classic01(), []),
    ("free", "classic-02", "reference_size=720\ncorner=70 70 70 70\nmargin=70 70 70 70\nresize=stile\n", "svg",
     classic02(), [("-m.svg", classic02_mask())]),
    ("free", "modern-01", "type=stretch\nmargin=60 60 60 60\nbackground=fill\n", "svg", modern01(), []),
    ("free", "modern-02", "type=crop\nmargin=30 30 30 130\n", "svg", modern02(), [("-b.svg", modern02_background())]),
    ("free", "film-01", "type=edge\ncorner_upmid=720 60\ncorner_btmid=720 60\nmargin=0 60 0 60\n", "svg",
     film(True), []),
    ("free", "film-02", "type=edge\ncorner_ctleft=60 720\ncorner_ctright=60 720\nmargin=60 0 60 0\n", "svg",
     film(False), []),
    ("pro", "classic-03", "format=png\nreference_size=720\ncorner=80 80 80 80\nmargin=80 80 80 80\nresize=justify\n",
     "png", classic03, []),
    ("pro", "wood-01",
     "format=png\nreference_size=720\ncorner=60 60 60 60\nmargin=60 60 60 60\nresize=stretch\n"
     "background=file:wood-01-bg.svg\n", "png", wood01, [("-bg.svg", wood01_background())]),
    ("pro", "modern-03", "format=png\ntype=stretch\nmargin=40 40 36 36\nzorder=0\n", "png", modern03, []),
    ("test", "test-01", "reference_size=300\ncorner=60 60 60 60\nmargin=60 60 60 60\n", "svg", test01(), []),
    ("test", "test-02", "format=png\ntype=edge\ncorner_upmid=400 40\ncorner_btmid=400 40\nmargin=0 40 0 40\n", "png",
     test02, []),
]

CATEGORIES = """# The groups of the frame list: each lists the name prefixes of its templates.
[classic]
title = Classic
prefix = classic, wood

[modern]
title = Modern
prefix = modern

[film]
title = Film
prefix = film
"""


def view_box(text):
    start = text.index('viewBox="') + len('viewBox="')
    return [float(v) for v in text[start:text.index('"', start)].split()]


def swatch(drawing, text):
    """The drawing with a stand-in photo in its window, fitted into a square."""
    _, _, w, h = view_box(drawing)
    margin = [0, 0, 0, 0]
    for line in text.splitlines():
        if line.startswith("margin="):
            margin = [int(v) for v in line[len("margin="):].split()]
    inner = drawing[drawing.index(">", drawing.index("<svg")) + 1:drawing.rindex("</svg>")]
    side = max(w, h)
    ox, oy = (side - w) / 2, (side - h) / 2
    photo = (f'  <rect x="{margin[0]}" y="{margin[1]}" width="{w - margin[0] - margin[2]}" '
             f'height="{h - margin[1] - margin[3]}" fill="#9fb4c4"/>\n'
             f'  <path d="M{margin[0]} {h - margin[3]}L{w * 0.45} {h * 0.45}L{w * 0.7} {h - margin[3]}Z" '
             f'fill="#5f7d58"/>\n')
    # A frame under the photo (zorder 0) shows around it, as the item draws it.
    under = "zorder=0" in text.splitlines()
    layers = inner + photo if under else photo + inner
    body = f'  <g transform="translate({ox} {oy})">\n{layers}  </g>\n'
    return svg(side, side, body, (SWATCH, SWATCH))


def main():
    write(os.path.join(RES, "category.ini"), CATEGORIES)
    for folder, name, text, kind, drawing, extras in TEMPLATES:
        base = os.path.join(RES, folder, name)
        write(base + ".frt", text)
        if kind == "svg":
            source = drawing
            write(base + ".svg", source)
        else:
            source = drawing()
            _, _, w, h = view_box(source)
            write(os.path.join(SRC, folder, name + ".svg"), drawing((int(w), int(h))))
        for suffix, extra in extras:
            write(base + suffix, extra)
        write(os.path.join(SRC, folder, name + "-t.svg"), swatch(source, text))


if __name__ == "__main__":
    main()
