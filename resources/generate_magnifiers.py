#!/usr/bin/env python3
"""Writes the magnifier shape library of the resource bundle: the groups
res/object/magnifier/category.ini, the frames of our own as SVG files ("<Name>.svg")
with their masks ("<Name>-m.svg", opaque where the enlarged picture shows) under
res/object/magnifier/{free,pro}, and under magnifier/ the SVG sources of every
shape's thumbnail ("-t.png"), which the build renders into the bundle: the two
built-in circles ("basic-01" with a ring, "basic-02" with a soft edge), which the
magnifier draws itself, and one per frame. Run it again after a change.

Run from anywhere: python3 resources/generate_magnifiers.py
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.join(HERE, "res", "object", "magnifier")
SRC = os.path.join(HERE, "magnifier")
SIDE = 256


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def svg(body, defs=""):
    head = '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n' % (
        SIDE, SIDE, SIDE, SIDE)
    return head + (("<defs>\n" + defs + "</defs>\n") if defs else "") + body + "</svg>\n"


def fmt(v):
    return ("%.1f" % v).rstrip("0").rstrip(".")


def polygon(cx, cy, r, n, turn):
    pts = []
    for i in range(n):
        a = turn + 2 * math.pi * i / n
        pts.append("%s,%s" % (fmt(cx + r * math.cos(a)), fmt(cy + r * math.sin(a))))
    return "M" + " L".join(pts) + " Z"


def heart(cx, cy, s):
    # Two arcs over a point, s being half the width.
    return ("M{0},{1} C{2},{3} {4},{5} {4},{6} C{4},{7} {8},{9} {0},{10} "
            "C{11},{9} {12},{7} {12},{6} C{12},{5} {13},{3} {0},{1} Z").format(
        fmt(cx), fmt(cy + 0.95 * s), fmt(cx - 0.55 * s), fmt(cy + 0.6 * s), fmt(cx - s), fmt(cy + 0.2 * s),
        fmt(cy - 0.3 * s), fmt(cy - 0.85 * s), fmt(cx - 0.45 * s), fmt(cy - 1.05 * s), fmt(cy - 0.6 * s),
        fmt(cx + 0.45 * s), fmt(cx + s), fmt(cx + 0.55 * s))


# A small landscape that stands for the enlarged photo in the thumbnails.
SCENE_DEFS = """  <linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#3d7fd6"/>
    <stop offset="0.55" stop-color="#9cc9f0"/>
    <stop offset="0.56" stop-color="#5f9c4a"/>
    <stop offset="1" stop-color="#2f5f2a"/>
  </linearGradient>
"""

# Frames: name, folder, the outline the picture shows through, the frame drawn over it.
C = SIDE / 2


def ring_frame():
    return ('<circle cx="{c}" cy="{c}" r="116" fill="none" stroke="#b8892b" stroke-width="20"/>\n'
            '<circle cx="{c}" cy="{c}" r="124" fill="none" stroke="#6e4f12" stroke-width="4"/>\n'
            '<circle cx="{c}" cy="{c}" r="106" fill="none" stroke="#f3d98a" stroke-width="3"/>\n').format(c=fmt(C))


def square_frame():
    return ('<rect x="12" y="12" width="232" height="232" rx="36" fill="none" stroke="#ffffff" stroke-width="16"/>\n'
            '<rect x="5" y="5" width="246" height="246" rx="42" fill="none" stroke="#404040" stroke-width="3"/>\n')


def hexagon_frame():
    return ('<path d="%s" fill="none" stroke="#2b2f36" stroke-width="18" stroke-linejoin="round"/>\n'
            '<path d="%s" fill="none" stroke="#c7ccd4" stroke-width="4" stroke-linejoin="round"/>\n') % (
        polygon(C, C, 116, 6, math.pi / 6), polygon(C, C, 104, 6, math.pi / 6))


def heart_frame():
    return '<path d="%s" fill="none" stroke="#d8345f" stroke-width="14" stroke-linejoin="round"/>\n' % heart(
        C, C + 6, 118)


def loupe_frame():
    # A round lens in the upper left with its handle running to the lower right.
    return ('<line x1="170" y1="170" x2="240" y2="240" stroke="#3a2a1a" stroke-width="26" stroke-linecap="round"/>\n'
            '<circle cx="104" cy="104" r="90" fill="none" stroke="#2a2a2a" stroke-width="14"/>\n'
            '<circle cx="104" cy="104" r="81" fill="none" stroke="#9a9a9a" stroke-width="3"/>\n')


FRAMES = [
    ("Round-01", "free", '<circle cx="%s" cy="%s" r="110"/>' % (fmt(C), fmt(C)), ring_frame()),
    ("Square-01", "free", '<rect x="18" y="18" width="220" height="220" rx="30"/>', square_frame()),
    ("Hexagon-01", "pro", '<path d="%s"/>' % polygon(C, C, 110, 6, math.pi / 6), hexagon_frame()),
    ("Heart-01", "pro", '<path d="%s"/>' % heart(C, C + 6, 112), heart_frame()),
    ("Loupe-01", "pro", '<circle cx="104" cy="104" r="84"/>', loupe_frame()),
]


def filled(shape, fill):
    # The shape element with a fill put in before its closing "/>".
    return shape[:-2] + ' fill="%s"/>\n' % fill


def main():
    write(os.path.join(RES, "category.ini"),
          "# The groups of the magnifier shapes: each lists the name prefixes of its thumbnails\n"
          "# (lower case), which the page lists in this order.\n\n"
          "[basic]\ntitle = Basic\nprefix = basic\n\n"
          "[frames]\ntitle = Frames\nprefix = round, square, hexagon, heart, loupe\n")

    # The built-in circles: a ring of the stroke colour, and a soft edge.
    write(os.path.join(SRC, "free", "basic-01-t.svg"), svg(
        '<circle cx="128" cy="128" r="118" fill="url(#sky)"/>\n'
        '<circle cx="128" cy="128" r="112" fill="none" stroke="#ffffff" stroke-width="12"/>\n', SCENE_DEFS))
    soft = SCENE_DEFS + """  <radialGradient id="soft" cx="128" cy="128" r="124" gradientUnits="userSpaceOnUse">
    <stop offset="0" stop-color="#9cc9f0" stop-opacity="1"/>
    <stop offset="0.7" stop-color="#7fb4e6" stop-opacity="1"/>
    <stop offset="1" stop-color="#5f9c4a" stop-opacity="0"/>
  </radialGradient>
"""
    write(os.path.join(SRC, "free", "basic-02-t.svg"), svg(
        '<circle cx="128" cy="128" r="124" fill="url(#soft)"/>\n', soft))

    for name, folder, shape, frame in FRAMES:
        write(os.path.join(RES, folder, name + ".svg"), svg(frame))
        write(os.path.join(RES, folder, name + "-m.svg"), svg(filled(shape, "#000000")))
        write(os.path.join(SRC, folder, name + "-t.svg"), svg(filled(shape, "url(#sky)") + frame, SCENE_DEFS))


if __name__ == "__main__":
    main()
