#!/usr/bin/env python3
"""Writes the pattern library of the resource bundle: tileable SVG patterns under
res/patterns/free and res/patterns/pro, the catalogue res/patterns/info.ini and the
category glyphs under svg/patterns/category (rendered to PNG at build time).
Every picture is drawn here from simple shapes; run it again after a change."""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.join(HERE, "res", "patterns")
SVG = os.path.join(HERE, "svg", "patterns", "category")

PALETTES = [
    ("#f4efe6", "#c8553d"), ("#e8f1f2", "#247ba0"), ("#fdf6e3", "#2a9d8f"),
    ("#ffffff", "#3d405b"), ("#fff3b0", "#e09f3e"), ("#edf2f4", "#d90429"),
    ("#f1faee", "#1d3557"), ("#fefae0", "#606c38"),
]


def svg(size, body, background):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
            f'viewBox="0 0 {size} {size}"><rect width="{size}" height="{size}" fill="{background}"/>'
            f'{body}</svg>\n')


def dots(size, radius, ink, offset):
    body = f'<circle cx="{size/4}" cy="{size/4}" r="{radius}" fill="{ink}"/>'
    body += f'<circle cx="{3*size/4}" cy="{3*size/4}" r="{radius}" fill="{ink}"/>'
    if offset:
        body += f'<circle cx="{3*size/4}" cy="{size/4}" r="{radius/2}" fill="{ink}" opacity="0.6"/>'
        body += f'<circle cx="{size/4}" cy="{3*size/4}" r="{radius/2}" fill="{ink}" opacity="0.6"/>'
    return body


def stripes(size, width, ink, diagonal):
    if diagonal:
        return (f'<path d="M0 {size} L{size} 0 M{-size/2} {size/2} L{size/2} {-size/2} '
                f'M{size/2} {3*size/2} L{3*size/2} {size/2}" stroke="{ink}" stroke-width="{width}"/>')
    return f'<rect y="{size/2 - width/2}" width="{size}" height="{width}" fill="{ink}"/>'


def checks(size, ink, cells):
    step = size / cells
    body = ""
    for y in range(cells):
        for x in range(cells):
            if (x + y) % 2 == 0:
                body += f'<rect x="{x*step}" y="{y*step}" width="{step}" height="{step}" fill="{ink}"/>'
    return body


def waves(size, amplitude, ink, lines):
    body = ""
    for i in range(lines):
        y = size * (i + 0.5) / lines
        body += (f'<path d="M0 {y} C{size/4} {y-amplitude} {size/4} {y-amplitude} {size/2} {y} '
                 f'S{3*size/4} {y+amplitude} {size} {y}" fill="none" stroke="{ink}" stroke-width="{size/40}"/>')
    return body


def stars(size, points, ink):
    cx = cy = size / 2
    outer, inner = size * 0.35, size * 0.15
    pts = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        a = math.pi * i / points - math.pi / 2
        pts.append(f"{cx + r*math.cos(a):.2f},{cy + r*math.sin(a):.2f}")
    return f'<polygon points="{" ".join(pts)}" fill="{ink}"/>'


def lattice(size, ink, turns):
    body = ""
    for i in range(turns):
        a = 180 * i / turns
        body += (f'<rect x="{size*0.1}" y="{size*0.45}" width="{size*0.8}" height="{size*0.1}" fill="{ink}" '
                 f'opacity="0.7" transform="rotate({a:.1f} {size/2} {size/2})"/>')
    return body


CATEGORIES = [
    # section, title, glyph, prefixes
    ("dots", "Dots", "dots", "a01"),
    ("stripes", "Stripes", "stripes", "b01, b02"),
    ("checks", "Checks", "checks", "c01"),
    ("waves", "Waves", "waves", "d01"),
    ("shapes", "Shapes", "shapes", "e01, e02"),
]

GLYPHS = {
    "dots": '<circle cx="6" cy="6" r="3"/><circle cx="14" cy="14" r="3"/><circle cx="14" cy="6" r="1.5"/>'
            '<circle cx="6" cy="14" r="1.5"/>',
    "stripes": '<path d="M2 18 L18 2 M2 11 L11 2 M9 18 L18 9" stroke="#000" stroke-width="2.2"/>',
    "checks": '<rect x="3" y="3" width="7" height="7"/><rect x="10" y="10" width="7" height="7"/>',
    "waves": '<path d="M2 7 C6 3 8 3 10 7 S14 11 18 7 M2 14 C6 10 8 10 10 14 S14 18 18 14" fill="none" '
             'stroke="#000" stroke-width="2"/>',
    "shapes": '<polygon points="10,2 12.4,7.6 18,8 13.6,11.8 15,18 10,14.6 5,18 6.4,11.8 2,8 7.6,7.6"/>',
}


def main():
    files = {}
    for i, (bg, ink) in enumerate(PALETTES[:4]):
        files[f"free/A01-{1 + i // 2}-{1 + i % 2:03d}.svg"] = svg(120, dots(120, 14 + 4 * i, ink, i % 2), bg)
    for i, (bg, ink) in enumerate(PALETTES[2:6]):
        files[f"free/B01-1-{i + 1:03d}.svg"] = svg(100, stripes(100, 10 + 6 * i, ink, i % 2 == 0), bg)
    for i, (bg, ink) in enumerate(PALETTES[4:7]):
        files[f"pro/B02-1-{i + 1:03d}.svg"] = svg(160, stripes(160, 24, ink, True) + stripes(160, 8, ink, False), bg)
    for i, (bg, ink) in enumerate(PALETTES[:4]):
        files[f"free/C01-1-{i + 1:03d}.svg"] = svg(120, checks(120, ink, 2 + 2 * (i % 2)), bg)
    for i, (bg, ink) in enumerate(PALETTES[3:7]):
        files[f"free/D01-1-{i + 1:03d}.svg"] = svg(120, waves(120, 10 + 4 * i, ink, 2 + i % 2), bg)
    for i, (bg, ink) in enumerate(PALETTES[5:8]):
        files[f"pro/E01-1-{i + 1:03d}.svg"] = svg(140, stars(140, 5 + i, ink), bg)
    for i, (bg, ink) in enumerate(PALETTES[:3]):
        files[f"pro/E02-1-{i + 1:03d}.svg"] = svg(140, lattice(140, ink, 2 + i), bg)
    for rel, text in files.items():
        path = os.path.join(RES, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", newline="\n") as f:
            f.write(text)

    lines = ["# The pattern library: categories by file-name prefix, and thumbnail scales", ""]
    for section, title, icon, prefixes in CATEGORIES:
        lines += [f"[{section}]", f"title = {title}", f"icon = {icon}", f"prefix = {prefixes}", ""]
    lines += ["[ThumbnailScale]", "B02-1-001 = 0.5", "B02-1-002 = 0.5", "B02-1-003 = 0.5", "C01-1-002 = 0.75", ""]
    with open(os.path.join(RES, "info.ini"), "w", newline="\n") as f:
        f.write("\n".join(lines))

    os.makedirs(SVG, exist_ok=True)
    for name, body in GLYPHS.items():
        with open(os.path.join(SVG, f"{name}_ico.svg"), "w", newline="\n") as f:
            f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20">{body}</svg>\n')


if __name__ == "__main__":
    main()
