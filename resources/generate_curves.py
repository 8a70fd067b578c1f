#!/usr/bin/env python3
"""Writes the tone curves of the resource bundle under res/curves as ".acv" files:
big-endian 16-bit words, version 4, the curve count, then per curve its point
count and (output, input) pairs; the curves are the composite, red, green and
blue. Run it again after a change."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "res", "curves")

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


if __name__ == "__main__":
    main()
