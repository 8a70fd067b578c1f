#!/usr/bin/env python3
"""Writes res/themes/basic/editor_preloader.gif, the spinning indicator that the
editor shows while a tool computes: twelve dots on a ring, the leading one in the
accent colour, the trailing ones smaller and greyer. Drawn here and encoded with
the GIF writer of generate_loading_gif.py, at normal and double size; run it again
after a change."""
import math
import os

from generate_loading_gif import encode_gif

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "res", "themes", "basic")

SIZE = 36
DOTS = 12
FRAMES = 12
DELAY_CS = 7          # hundredths of a second per frame
RING = 12.5           # radius of the ring of dots
ACCENT = (44, 123, 229)
GREY = (140, 140, 140)
SAMPLES = 4           # supersampling per axis; a pixel is set when half of it is covered


def palette():
    # Index 0 is transparent; then the dot colours from accent to grey.
    colours = [(0, 0, 0)]
    for i in range(DOTS):
        t = i / (DOTS - 1)
        colours.append(tuple(round(a + (g - a) * t) for a, g in zip(ACCENT, GREY)))
    while len(colours) < 16:
        colours.append((0, 0, 0))
    return colours


def frame(step, scale):
    size = SIZE * scale
    pixels = [0] * (size * size)
    c = size / 2
    for k in range(DOTS):
        # Dot k trails the leading dot by k places.
        angle = 2 * math.pi * ((step - k) % DOTS) / DOTS - math.pi / 2
        cx = c + RING * scale * math.cos(angle)
        cy = c + RING * scale * math.sin(angle)
        r = (3.4 - 1.6 * k / (DOTS - 1)) * scale
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if not (0 <= x < size and 0 <= y < size):
                    continue
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        px = x + (sx + 0.5) / SAMPLES
                        py = y + (sy + 0.5) / SAMPLES
                        if (px - cx) ** 2 + (py - cy) ** 2 <= r * r:
                            hits += 1
                if hits * 2 >= SAMPLES * SAMPLES and pixels[y * size + x] == 0:
                    pixels[y * size + x] = k + 1
    return pixels


def write_gif(path, scale):
    size = SIZE * scale
    encode_gif(path, size, palette(), (frame(step, scale) for step in range(FRAMES)), DELAY_CS, 4)


def main():
    write_gif(os.path.join(OUT, "editor_preloader.gif"), 1)
    write_gif(os.path.join(OUT, "editor_preloader@2x.gif"), 2)


if __name__ == "__main__":
    main()
