#!/usr/bin/env python3
"""Writes the tone curves of the resource bundle as ".acv" files: big-endian 16-bit
words, version 4, the curve count, then per curve its point count and (output,
input) pairs; the curves are the composite, red, green and blue. The colour tools'
curves go under res/curves (the film looks: "basic" by file name, "free" and "pro"
named "Group-Title"), the courses of the objects' two-colour gradients under
res/object/gradient (composite only: a duo ramp reads one table). Run it again after
a change."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "res", "curves")
DUO_OUT = os.path.join(HERE, "res", "object", "gradient")

IDENTITY_POINTS = [(0, 0), (255, 255)]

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
    # The film tab's built-in looks.
    # Cross processing: green and yellow shadows, magenta-free highlights, hard blue.
    "basic/crossprocess": [
        [(0, 0), (255, 255)],
        [(0, 0), (70, 52), (180, 210), (255, 255)],
        [(0, 10), (96, 90), (200, 222), (255, 245)],
        [(0, 40), (128, 120), (255, 200)],
    ],
    # Saturated slide film: a firm S with deep blues and warm greens.
    "basic/velvia": [
        [(0, 0), (60, 46), (190, 208), (255, 255)],
        [(0, 0), (128, 132), (255, 255)],
        [(0, 0), (128, 136), (255, 255)],
        [(0, 6), (128, 122), (255, 250)],
    ],
    # Neutral slide film: a gentle S.
    "basic/provia": [
        [(0, 0), (64, 58), (192, 200), (255, 255)],
        [(0, 0), (255, 255)],
        [(0, 0), (255, 255)],
        [(0, 0), (128, 126), (255, 255)],
    ],
    # Portrait negative: lifted blacks, soft highlights, warm mid tones.
    "basic/portra": [
        [(0, 16), (128, 134), (255, 240)],
        [(0, 0), (128, 136), (255, 255)],
        [(0, 0), (128, 130), (255, 252)],
        [(0, 8), (128, 120), (255, 236)],
    ],
    # Consumer negative: warm, slightly faded greens.
    "basic/agfa": [
        [(0, 10), (96, 100), (200, 210), (255, 250)],
        [(0, 0), (128, 140), (255, 255)],
        [(0, 6), (128, 128), (255, 246)],
        [(0, 0), (128, 112), (255, 230)],
    ],
    # Faded family album: milky blacks, brown mid tones.
    "basic/Kinsfolk": [
        [(0, 30), (128, 136), (255, 232)],
        [(0, 10), (128, 146), (255, 250)],
        [(0, 6), (128, 130), (255, 236)],
        [(0, 14), (128, 108), (255, 210)],
    ],
    # Spring light: bright, airy, a touch of green.
    "basic/Primavera": [
        [(0, 8), (96, 112), (255, 255)],
        [(0, 0), (128, 124), (255, 250)],
        [(0, 4), (128, 138), (255, 255)],
        [(0, 10), (128, 130), (255, 246)],
    ],
    # Folder looks named Group-Title.
    "free/Warm-Amber": [
        [(0, 0), (128, 136), (255, 255)],
        [(0, 6), (128, 150), (255, 255)],
        [(0, 0), (128, 132), (255, 248)],
        [(0, 0), (128, 106), (255, 220)],
    ],
    "free/Warm-Sunset": [
        [(0, 0), (64, 56), (192, 206), (255, 255)],
        [(0, 12), (128, 158), (255, 255)],
        [(0, 0), (128, 122), (255, 240)],
        [(0, 20), (128, 104), (255, 210)],
    ],
    "free/Cool-Frost": [
        [(0, 8), (128, 132), (255, 250)],
        [(0, 0), (128, 116), (255, 236)],
        [(0, 0), (128, 130), (255, 250)],
        [(0, 16), (128, 148), (255, 255)],
    ],
    "free/Cool-Night": [
        [(0, 0), (96, 70), (200, 190), (255, 240)],
        [(0, 0), (128, 108), (255, 230)],
        [(0, 4), (128, 124), (255, 246)],
        [(0, 30), (128, 150), (255, 255)],
    ],
    "pro/Matte-Soft": [
        [(0, 36), (64, 72), (192, 196), (255, 236)],
        IDENTITY_POINTS,
        IDENTITY_POINTS,
        IDENTITY_POINTS,
    ],
    "pro/Matte-Teal": [
        [(0, 30), (128, 128), (255, 240)],
        [(0, 0), (128, 112), (255, 240)],
        [(0, 8), (128, 134), (255, 250)],
        [(0, 24), (128, 140), (255, 236)],
    ],
    "pro/Mono-Contrast": [
        [(0, 0), (56, 30), (200, 226), (255, 255)],
        IDENTITY_POINTS,
        IDENTITY_POINTS,
        IDENTITY_POINTS,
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
