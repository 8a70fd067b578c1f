#!/usr/bin/env python3
"""Writes the light leaks of the resource bundle: soft coloured light on black, as if
light had leaked past the film, under res/lightleaks/free and res/lightleaks/pro. The
light panel screens them over a photo, so black leaves the photo as it is. A name
ending in "-f" asks for the leak to cover the photo keeping its shape ("fill"); the
others are stretched to the photo. Every picture is drawn here from a few glows and
bands; run it again after a change."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "res", "lightleaks")


def glow(cx, cy, rx, ry, color, strength=1.0):
    """An elliptical glow about (cx, cy) in 0..1 picture units, fading smoothly to nothing."""
    def light(u, v):
        d = ((u - cx) / rx) ** 2 + ((v - cy) / ry) ** 2
        f = strength * math.exp(-2.2 * d)
        return tuple(c * f for c in color)
    return light


def band(angle, offset, width, color, strength=1.0):
    """A soft straight band across the picture, turned by angle degrees."""
    a = math.radians(angle)
    nx, ny = math.cos(a), math.sin(a)

    def light(u, v):
        d = (u * nx + v * ny - offset) / width
        f = strength * math.exp(-d * d)
        return tuple(c * f for c in color)
    return light


def edge(side, depth, color, strength=1.0):
    """Light that creeps in from one edge ("left", "right", "top", "bottom")."""
    def light(u, v):
        t = {"left": u, "right": 1 - u, "top": v, "bottom": 1 - v}[side]
        f = strength * math.exp(-(t / depth) ** 2)
        return tuple(c * f for c in color)
    return light


# file: width, height, lights (colours as 0..255 red, green, blue).
LEAKS = {
    "free/Amber-f": (480, 240, [
        edge("left", 0.28, (255, 150, 40)),
        glow(0.08, 0.35, 0.25, 0.6, (255, 210, 120), 0.8),
        glow(0.95, 0.9, 0.18, 0.3, (220, 80, 30), 0.5),
    ]),
    "free/Ember": (360, 240, [
        glow(0.9, 0.15, 0.35, 0.4, (255, 90, 30)),
        glow(0.75, 0.3, 0.2, 0.25, (255, 200, 90), 0.7),
    ]),
    "free/Rose-f": (240, 240, [
        edge("top", 0.3, (255, 90, 140), 0.9),
        glow(0.2, 0.1, 0.3, 0.2, (255, 180, 200), 0.8),
    ]),
    "free/Dawn": (360, 240, [
        band(20, 0.25, 0.14, (255, 170, 80), 0.9),
        edge("bottom", 0.25, (255, 110, 60), 0.5),
    ]),
    "pro/Flare-f": (600, 240, [
        edge("right", 0.22, (255, 120, 30)),
        band(95, 0.78, 0.05, (255, 230, 180), 0.8),
        glow(0.85, 0.5, 0.12, 0.5, (255, 255, 220), 0.7),
    ]),
    "pro/Golden": (360, 240, [
        glow(0.05, 0.95, 0.45, 0.45, (255, 190, 60)),
        glow(0.95, 0.05, 0.3, 0.3, (255, 140, 40), 0.6),
    ]),
    "pro/Violet-f": (360, 360, [
        edge("left", 0.25, (170, 60, 255), 0.8),
        glow(0.05, 0.8, 0.25, 0.35, (255, 90, 200), 0.7),
    ]),
    "pro/Prism": (360, 240, [
        band(-30, 0.55, 0.08, (255, 60, 60), 0.7),
        band(-30, 0.63, 0.08, (255, 220, 60), 0.7),
        band(-30, 0.71, 0.08, (60, 200, 255), 0.6),
    ]),
}


def png(width, height, rows):
    """An 8-bit RGB PNG of the rows (bytes of red, green, blue per pixel)."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def render(width, height, lights):
    rows = []
    for y in range(height):
        v = (y + 0.5) / height
        row = bytearray()
        for x in range(width):
            u = (x + 0.5) / width
            r = g = b = 0.0
            for light in lights:
                lr, lg, lb = light(u, v)
                r, g, b = r + lr, g + lg, b + lb
            # Added light saturates softly, as film does.
            row += bytes(int(round(255 * (1 - math.exp(-c / 255)) / (1 - math.exp(-1)))) if c < 255 else 255
                         for c in (r, g, b))
        rows.append(bytes(row))
    return rows


def main():
    for name, (width, height, lights) in LEAKS.items():
        path = os.path.join(OUT, name + ".png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(png(width, height, render(width, height, lights)))


if __name__ == "__main__":
    main()
