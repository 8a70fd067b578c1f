#!/usr/bin/env python3
"""Writes the tip sets of the drawing and scatter brushes under res/brushes/draw and
res/brushes/scatter: per set an ini file of its settings, a grey tip image (white
paints, black is clear), numbered further tips where the set has several, and a
thumbnail ("-t.png") of a short stroke; "category.ini" groups the sets by the
prefix of their names. Every picture is drawn here from simple shapes; run it
again after a change."""
import math
import os
import random
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "res", "brushes")


def png(path, width, height, pixel, channels=1):
    """A PNG of grey (channels 1) or RGB (channels 3) values from pixel(x, y)."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            v = pixel(x, y)
            if channels == 1:
                raw.append(max(0, min(255, int(v))))
            else:
                raw.extend(max(0, min(255, int(c))) for c in v)
    kind = 0 if channels == 1 else 2

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, kind, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def disc(size, hardness, grain=0.0, seed=1):
    """A round tip: full inside hardness x radius, falling off to the rim."""
    rng = random.Random(seed)
    noise = [[rng.random() for _ in range(size)] for _ in range(size)]
    r = size / 2.0

    def pixel(x, y):
        d = math.hypot(x + 0.5 - r, y + 0.5 - r) / r
        if d >= 1:
            return 0
        v = 1.0 if d <= hardness else (1 - d) / (1 - hardness)
        if grain:
            v *= 1 - grain * noise[y][x]
        return 255 * v
    return pixel


def star(size, points=5):
    r = size / 2.0

    def pixel(x, y):
        dx, dy = x + 0.5 - r, y + 0.5 - r
        a = math.atan2(dy, dx)
        reach = r * (0.55 + 0.45 * math.cos(points * a)) * 0.95
        return 255 if math.hypot(dx, dy) <= reach else 0
    return pixel


def leaf(size, bend):
    r = size / 2.0

    def pixel(x, y):
        u = (x + 0.5 - r) / r
        v = (y + 0.5 - r) / r + bend * u * u
        width = 0.42 * (1 - u * u)
        if width <= 0 or abs(v) > width:
            return 0
        vein = 0.55 if abs(v) < 0.05 else 1.0
        return 255 * vein * min(1.0, (width - abs(v)) * 12)
    return pixel


def ribbon(size):
    r = size / 2.0

    def pixel(x, y):
        dy = abs(y + 0.5 - r) / r
        dx = abs(x + 0.5 - r) / r
        return 255 if dy < 0.22 and dx < 0.95 else 0
    return pixel


def chalk(size, seed):
    rng = random.Random(seed)
    holes = [(rng.random() * size, rng.random() * size, 1 + rng.random() * size / 8) for _ in range(14)]
    base = disc(size, 0.55, grain=0.5, seed=seed)

    def pixel(x, y):
        v = base(x, y)
        for hx, hy, hr in holes:
            if math.hypot(x - hx, y - hy) < hr:
                v *= 0.25
        return v
    return pixel


def colored_dots(size):
    """An RGB tip whose colours it carries itself (the "color" mode)."""
    spots = [(0.32, 0.35, (240, 80, 60)), (0.68, 0.38, (60, 160, 240)), (0.5, 0.7, (250, 210, 40))]

    def pixel(x, y):
        for cx, cy, c in spots:
            if math.hypot(x / size - cx, y / size - cy) < 0.2:
                return c
        return (0, 0, 0)
    return pixel


def thumbnail(path, tips, color=(60, 60, 60)):
    """A short wavy stroke of the tips, dark on light grey, 40 x 40."""
    size = 40
    canvas = [[235.0] * size for _ in range(size)]
    for i in range(9):
        cx = 6 + i * 3.5
        cy = 20 + 7 * math.sin(i / 8.0 * math.pi * 2)
        tip, tsize = tips[i % len(tips)]
        s = 10
        for y in range(s):
            for x in range(s):
                a = tip(int(x * tsize / s), int(y * tsize / s)) / 255.0
                px, py = int(cx - s / 2 + x), int(cy - s / 2 + y)
                if 0 <= px < size and 0 <= py < size and a > 0:
                    canvas[py][px] = canvas[py][px] * (1 - a) + 60 * a
    png(path, size, size, lambda x, y: [canvas[y][x] * c / 60.0 if canvas[y][x] < 235 else 235 for c in color], 3)


def tip_set(kind, folder, name, settings, tips, comment):
    base = os.path.join(OUT, kind, folder, name)
    os.makedirs(os.path.dirname(base), exist_ok=True)
    with open(base + ".ini", "w") as f:
        f.write("# " + comment + "\n")
        for key, value in settings:
            f.write(f"{key} = {value}\n")
    for i, (tip, size) in enumerate(tips):
        if tip is None:
            continue
        suffix = "" if i == 0 else f"-{i}"
        if settings and dict(settings).get("mode") == "color":
            png(base + suffix + ".png", size, size, tip, 3)
        else:
            png(base + suffix + ".png", size, size, tip)
    shown = [(t, s) for t, s in tips if t is not None] or [(disc(32, 0.0), 32)]
    if dict(settings).get("mode") == "color":
        shown = [(disc(32, 0.6), 32)]
    thumbnail(base + "-t.png", shown)


def categories(kind, sections):
    with open(os.path.join(OUT, kind, "category.ini"), "w") as f:
        f.write("# The tip list's groups in their order and the name prefixes of their tip sets.\n")
        for ident, title, prefixes in sections:
            f.write(f"\n[{ident}]\ntitle = {title}\nprefix = {', '.join(prefixes)}\n")


def main():
    # Drawing brush.
    tip_set("draw", "free", "round-soft", [("mode", "internal")], [(None, 0)],
            "The engine's own soft round tip.")
    tip_set("draw", "free", "round-hard", [("space-range", "0.01, 1")], [(disc(64, 0.92), 64)],
            "A hard round tip with a thin soft rim.")
    tip_set("draw", "free", "pencil", [("spacing", "4"), ("brush-size", "3"), ("strength-range", "30, 100")],
            [(disc(16, 0.7, grain=0.6, seed=3), 16)], "A small grainy tip at a fixed close spacing.")
    tip_set("draw", "pro", "chalk", [("spacing", "18"), ("preview-scale", "1.2")],
            [(chalk(64, s), 64) for s in (11, 12, 13)], "Chalk: three rough tips used in turn.")
    tip_set("draw", "pro", "color-dots", [("mode", "color"), ("spacing", "60")], [(colored_dots(48), 48)],
            "Three coloured dots that keep their own colours.")
    tip_set("draw", "test", "test-square", [("spacing", "50")], [(lambda x, y: 255, 16)],
            "A plain square for developers' checks.")
    categories("draw", [("round", "Round", ["round"]), ("sketch", "Sketch", ["pencil", "chalk"]),
                        ("color", "Colour", ["color"]), ("test", "Test", ["test"])])

    # Scatter brush.
    tip_set("scatter", "free", "leaves",
            [("spacing", "70"), ("brush-size", "30"), ("jitter-scale", "0.6, 1.4"), ("jitter-angle", "0, 360"),
             ("jitter-position", "-1, 1"), ("jitter-hue", "-25, 25"), ("jitter-lightness", "-20, 20"),
             ("jitter-imageorder", "1")],
            [(leaf(64, 0.25), 64), (leaf(64, -0.3), 64)], "Leaves of varied size, turn, place and colour.")
    tip_set("scatter", "free", "stars",
            [("spacing", "80"), ("jitter-userhue", "1"), ("jitter-hue", "40"), ("jitter-scale", "0.5, 1.2"),
             ("jitter-angle", "0, 72"), ("jitter-position", "-1.5, 1.5")],
            [(star(64), 64)], "Stars around the chosen colour within the colour range.")
    tip_set("scatter", "free", "dots",
            [("spacing", "60"), ("jitter-count", "1, 4"), ("jitter-position", "-2, 2"), ("jitter-scale", "0.3, 1"),
             ("jitter-opacity", "120, 255")],
            [(disc(32, 0.8), 32)], "Clusters of dots, several to a place.")
    tip_set("scatter", "pro", "ribbon",
            [("spacing", "25"), ("jitter-angletype", "follow"), ("jitter-scale", "0.9, 1.1")],
            [(ribbon(64), 64)], "A ribbon that turns along the stroke.")
    tip_set("scatter", "pro", "confetti",
            [("spacing", "70"), ("jitter-colortype", "absolute"), ("jitter-hue", "0, 360"),
             ("jitter-saturation", "200, 255"), ("jitter-lightness", "110, 160"), ("jitter-angle", "0, 360"),
             ("jitter-position", "-2, 2"), ("jitter-scale", "0.5, 1")],
            [(ribbon(32), 32)], "Confetti in colours of its own, whatever the chosen colour.")
    tip_set("scatter", "test", "test-dot", [("spacing", "50"), ("jitter-position", "-1, 1")],
            [(disc(16, 0.9), 16)], "A jittered dot for developers' checks.")
    categories("scatter", [("nature", "Nature", ["leaves"]), ("shapes", "Shapes", ["stars", "dots", "ribbon"]),
                           ("party", "Party", ["confetti"]), ("test", "Test", ["test"])])


if __name__ == "__main__":
    main()
