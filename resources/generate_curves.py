#!/usr/bin/env python3
"""Writes the tone curves of the resource bundle as ".acv" files: big-endian 16-bit
words, version 4, the curve count, then per curve its point count and (output,
input) pairs; the curves are the composite, red, green and blue. The colour tools'
curves go under res/curves, the courses of the objects' two-colour gradients under
res/object/gradient (composite only: a duo ramp reads one table). Run it again after
a change."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "res", "curves")
DUO_OUT = os.path.join(HERE, "res", "object", "gradient")

# name: composite, red, green, blue curves as (input, output) points.
CURVES = {
    # A warm brown toning for grey pictures: a soft S on the composite, red
    # lifted in the mid tones, blue held back in the shadows and mid tones.
    "basic/bandicoot": [
        [(0, 0), (64, 54), (192, 204), (255, 255)],
        [(0, 12), (128, 150), (255, 255)],
        [(0, 4), (128, 132), (255, 250)],
        [(0, 0), (128, 104), (255, 228)],
    ],
}

IDENTITY = [(0, 0), (255, 255)]

# The courses of a duo gradient along the object: each maps the position along the
# gradient (input) to the place on the ramp between the two colours (output). The
# letter says the kind: l linear, e ease (slow start), o ease out, s S-shaped,
# h hold in the middle, b band (there and back), w wave, t steps. "curve-17-s" is the
# default course of a new gradient.
DUO_CURVES = {
    "curve-01-l": [(0, 0), (255, 255)],
    "curve-02-l": [(0, 255), (255, 0)],
    "curve-03-e": [(0, 0), (128, 60), (255, 255)],
    "curve-04-e": [(0, 0), (160, 50), (255, 255)],
    "curve-05-o": [(0, 0), (128, 196), (255, 255)],
    "curve-06-o": [(0, 0), (96, 205), (255, 255)],
    "curve-07-s": [(0, 0), (64, 40), (192, 215), (255, 255)],
    "curve-08-s": [(0, 0), (80, 24), (176, 232), (255, 255)],
    "curve-09-h": [(0, 0), (80, 118), (176, 138), (255, 255)],
    "curve-10-h": [(0, 0), (48, 100), (208, 156), (255, 255)],
    "curve-11-b": [(0, 0), (128, 255), (255, 0)],
    "curve-12-b": [(0, 255), (128, 0), (255, 255)],
    "curve-13-b": [(0, 0), (90, 220), (165, 220), (255, 0)],
    "curve-14-w": [(0, 0), (64, 200), (128, 60), (192, 230), (255, 255)],
    "curve-15-w": [(0, 0), (51, 255), (102, 0), (153, 255), (204, 0), (255, 255)],
    "curve-16-t": [(0, 0), (84, 0), (88, 128), (168, 128), (172, 255), (255, 255)],
    "curve-17-s": [(0, 0), (56, 24), (128, 128), (200, 232), (255, 255)],
    "curve-18-e": [(0, 0), (200, 40), (255, 255)],
    "curve-19-o": [(0, 0), (56, 214), (255, 255)],
    "curve-20-s": [(0, 30), (64, 48), (192, 208), (255, 225)],
}


def acv(curves):
    words = [4, len(curves)]
    for points in curves:
        words.append(len(points))
        for x, y in points:
            words += [y, x]
    return struct.pack(">%dH" % len(words), *words)


def main():
    for name, curves in CURVES.items():
        path = os.path.join(OUT, name + ".acv")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(acv(curves))
    os.makedirs(DUO_OUT, exist_ok=True)
    for name, composite in DUO_CURVES.items():
        with open(os.path.join(DUO_OUT, name + ".acv"), "wb") as f:
            f.write(acv([composite, IDENTITY, IDENTITY, IDENTITY]))


if __name__ == "__main__":
    main()
