#!/usr/bin/env python3
"""Writes the pictures of the film panel's overlay, old-photo, dirt and texture tabs
under res/overlay/<kind>/free and res/overlay/<kind>/pro, and each kind's
category.ini. A file's name is "<prefix>-<rest>": the list groups files by the
prefixes each category names. Every picture is drawn here from seeded noise, soft
shapes and strokes; run it again after a change (the output does not vary between
runs).

- overlay: blended over the photo by the overlay mode, so mid grey leaves the photo as
  it is: film grain, soft light and worn frames around a grey middle.
- oldphoto: the photo is laid over these by overlay or soft light: aged paper in sepia
  with mottling, stains, creases and darkened edges.
- dirt: light dust, scratches and hairs on black (screened over the photo, or
  inverted and multiplied for black dirt).
- texture: grey reliefs about 128 that tile (canvas and linen weaves, rough paper).

It also writes the paper tool's pictures under res/overlay/paper (no groups): grey
paper reliefs whose level is read against the number after a name's last "-" (128
without one)."""
import math
import os
import random
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "res", "overlay")


def png(width, height, rows, channels):
    """An 8-bit grey (channels 1) or RGB (channels 3) PNG of the rows of bytes."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    color_type = 0 if channels == 1 else 2
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def clamp(v):
    return 0 if v < 0 else 255 if v > 255 else int(v + 0.5)


class Field:
    """A float picture of one channel."""

    def __init__(self, width, height, value=0.0):
        self.w, self.h = width, height
        self.v = [[value] * width for _ in range(height)]

    def rows(self):
        return [bytearray(clamp(x) for x in row) for row in self.v]


def value_noise(width, height, cell, rng, wrap=False):
    """Smooth noise in -1..1 from random values on a grid of cell pixels, eased between;
    with wrap the grid repeats so that the noise tiles."""
    gw = max(1, int(math.ceil(width / cell)))
    gh = max(1, int(math.ceil(height / cell)))
    grid = [[rng.uniform(-1, 1) for _ in range(gw + 1)] for _ in range(gh + 1)]
    if wrap:
        for row in grid:
            row[gw] = row[0]
        grid[gh] = list(grid[0])
    out = []
    for y in range(height):
        fy = y / cell
        iy = min(int(fy), gh - 1)
        ty = fy - iy
        ty = ty * ty * (3 - 2 * ty)
        r0, r1 = grid[iy], grid[iy + 1]
        row = []
        for x in range(width):
            fx = x / cell
            ix = min(int(fx), gw - 1)
            tx = fx - ix
            tx = tx * tx * (3 - 2 * tx)
            a = r0[ix] + (r0[ix + 1] - r0[ix]) * tx
            b = r1[ix] + (r1[ix + 1] - r1[ix]) * tx
            row.append(a + (b - a) * ty)
        out.append(row)
    return out


def edge_distance(x, y, w, h):
    """0 at the picture's edge, 1 at its middle."""
    return min(x / (w / 2), (w - 1 - x) / (w / 2), y / (h / 2), (h - 1 - y) / (h / 2))


# ---- overlays ----

def grain(width, height, seed, strength, coarse):
    rng = random.Random(seed)
    f = Field(width, height, 128.0)
    soft = value_noise(width, height, coarse, rng) if coarse else None
    for y in range(height):
        row = f.v[y]
        for x in range(width):
            n = rng.gauss(0, strength)
            if soft:
                n = 0.55 * n + strength * 1.4 * soft[y][x]
            row[x] += n
    return f.rows(), 1


def light(width, height, seed, spots):
    """Soft light on mid grey: spots of (u, v, radius, lift) in picture units."""
    rng = random.Random(seed)
    mottle = value_noise(width, height, 60, rng)
    rows = []
    for y in range(height):
        v = (y + 0.5) / height
        row = bytearray()
        for x in range(width):
            u = (x + 0.5) / width
            lift = 0.0
            for (cu, cv, radius, amount) in spots:
                d = ((u - cu) ** 2 + (v - cv) ** 2) / (radius * radius)
                lift += amount * math.exp(-2.0 * d)
            g = 128 + lift * (1 + 0.15 * mottle[y][x])
            row += bytes((clamp(g * 1.04), clamp(g), clamp(g * 0.9)))
        rows.append(row)
    return rows, 3


def frame(width, height, seed, depth, light_edge):
    """A worn border: darker (or lighter) towards a rough edge, grey in the middle."""
    rng = random.Random(seed)
    rough = value_noise(width, height, 14, rng)
    broad = value_noise(width, height, 90, rng)
    f = Field(width, height, 128.0)
    for y in range(height):
        row = f.v[y]
        for x in range(width):
            d = edge_distance(x, y, width, height) + 0.04 * rough[y][x] + 0.03 * broad[y][x]
            t = max(0.0, 1 - d / depth)
            shade = 120 * t ** 1.6
            row[x] += shade if light_edge else -shade
    return f.rows(), 1


# ---- old photos ----

def aged_paper(width, height, seed, tone, stains, creases, vignette):
    rng = random.Random(seed)
    mottle = value_noise(width, height, 40, rng)
    fine = value_noise(width, height, 6, rng)
    spots = [(rng.uniform(0, width), rng.uniform(0, height), rng.uniform(12, 45)) for _ in range(stains)]
    lines = []
    for _ in range(creases):
        x0, y0 = rng.uniform(0, width), rng.uniform(0, height)
        a = rng.uniform(0, math.pi)
        lines.append((x0, y0, math.cos(a), math.sin(a)))
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            k = 1.0 + 0.10 * mottle[y][x] + 0.04 * fine[y][x]
            k -= vignette * max(0.0, 1 - edge_distance(x, y, width, height) / 0.45) ** 2
            for (sx, sy, r) in spots:
                d = math.hypot(x - sx, y - sy) / r
                if d < 1.15:
                    # A tide mark: a darker ring round a lighter middle.
                    k -= 0.22 * math.exp(-((d - 1) / 0.08) ** 2) - 0.05 * (1 - d) * (d < 1)
            for (lx, ly, cx, cy) in lines:
                dist = abs((x - lx) * cy - (y - ly) * cx)
                if dist < 3:
                    k += 0.12 * (1 - dist / 3) * (1 if (x - lx) * cx + (y - ly) * cy > 0 else -1)
            row += bytes(clamp(c * k) for c in tone)
        rows.append(row)
    return rows, 3


# ---- dirt ----

def dust(width, height, seed, specks, big):
    rng = random.Random(seed)
    f = Field(width, height, 0.0)
    for _ in range(specks):
        cx, cy = rng.uniform(0, width), rng.uniform(0, height)
        r = rng.uniform(0.6, 1.6) if rng.random() > big else rng.uniform(2.0, 4.5)
        level = rng.uniform(150, 255)
        for y in range(int(cy - r - 1), int(cy + r + 2)):
            for x in range(int(cx - r - 1), int(cx + r + 2)):
                if 0 <= x < width and 0 <= y < height:
                    d = math.hypot(x - cx, y - cy) / r
                    if d < 1.3:
                        f.v[y][x] = max(f.v[y][x], level * min(1.0, 1.3 - d) / 1.0)
    return f.rows(), 1


def stroke(f, points, width_px, level):
    """A light line through the points, softened at its sides."""
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        steps = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for i in range(steps + 1):
            t = i / steps
            cx, cy = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            for y in range(int(cy - width_px - 1), int(cy + width_px + 2)):
                for x in range(int(cx - width_px - 1), int(cx + width_px + 2)):
                    if 0 <= x < f.w and 0 <= y < f.h:
                        d = math.hypot(x - cx, y - cy) / width_px
                        if d < 1:
                            f.v[y][x] = max(f.v[y][x], level * (1 - d * d))


def scratches(width, height, seed, count):
    rng = random.Random(seed)
    f = Field(width, height, 0.0)
    for _ in range(count):
        x = rng.uniform(0, width)
        y0, y1 = rng.uniform(-50, height * 0.4), rng.uniform(height * 0.6, height + 50)
        drift = rng.uniform(-6, 6)
        points = [(x + drift * math.sin(t / 8 * math.pi) + rng.uniform(-0.6, 0.6), y0 + (y1 - y0) * t / 8)
                  for t in range(9)]
        stroke(f, points, rng.uniform(0.7, 1.5), rng.uniform(140, 255))
    return f.rows(), 1


def hairs(width, height, seed, count):
    rng = random.Random(seed)
    f = Field(width, height, 0.0)
    for _ in range(count):
        x, y = rng.uniform(0, width), rng.uniform(0, height)
        a = rng.uniform(0, 2 * math.pi)
        bend = rng.uniform(-0.25, 0.25)
        points = [(x, y)]
        for _ in range(rng.randint(12, 30)):
            a += bend + rng.uniform(-0.15, 0.15)
            x, y = x + 4 * math.cos(a), y + 4 * math.sin(a)
            points.append((x, y))
        stroke(f, points, 0.9, rng.uniform(170, 255))
    return f.rows(), 1


# ---- textures ----

def weave(size, seed, thread, depth, slub):
    """Over-under threads of a plain weave, each with its own thickness noise."""
    rng = random.Random(seed)
    irregular = value_noise(size, size, max(4, thread * 3), rng, wrap=True)
    fine = value_noise(size, size, 3, rng, wrap=True)
    f = Field(size, size, 128.0)
    for y in range(size):
        for x in range(size):
            cx, cy = x % (2 * thread), y % (2 * thread)
            over = (cx < thread) != (cy < thread)
            # The thread on top bulges across its width.
            p = ((cy if over else cx) % thread + 0.5) / thread
            bulge = math.sin(math.pi * p)
            f.v[y][x] += depth * (bulge - 0.6) + slub * irregular[y][x] + 6 * fine[y][x]
    return f.rows(), 1


def rough_paper(size, seed, depth):
    rng = random.Random(seed)
    broad = value_noise(size, size, 32, rng, wrap=True)
    mid = value_noise(size, size, 8, rng, wrap=True)
    fine = value_noise(size, size, 2, rng, wrap=True)
    f = Field(size, size, 128.0)
    for y in range(size):
        for x in range(size):
            f.v[y][x] += depth * (0.35 * broad[y][x] + 0.45 * mid[y][x] + 0.25 * fine[y][x])
    return f.rows(), 1


def paper(width, height, seed, level, depth, fibres):
    """A paper relief about level: broad cloud, fine tooth and a few long fibres."""
    rng = random.Random(seed)
    broad = value_noise(width, height, 96, rng)
    tooth = value_noise(width, height, 2, rng)
    f = Field(width, height, float(level))
    for y in range(height):
        for x in range(width):
            f.v[y][x] += depth * (0.4 * broad[y][x] + 0.6 * tooth[y][x])
    for _ in range(fibres):
        x0, y0 = rng.uniform(0, width), rng.uniform(0, height)
        a = rng.uniform(0, math.pi)
        n = rng.randint(40, 120)
        for i in range(n):
            x, y = int(x0 + i * math.cos(a)), int(y0 + i * math.sin(a))
            if 0 <= x < width and 0 <= y < height:
                f.v[y][x] -= depth * 0.8
    return f.rows(), 1


# file: (width, height, drawing) of the paper tool's folder.
PAPERS = {
    "canvas-140": (960, 640, lambda w, h: paper(w, h, 91, 140, 14, 0)),
    "kraft": (960, 640, lambda w, h: paper(w, h, 92, 128, 12, 120)),
    "rice-120": (960, 640, lambda w, h: paper(w, h, 93, 120, 9, 320)),
}


# kind: category.ini text and {file: (width, height, drawing)}.
KINDS = {
    "overlay": ("""# The groups of the overlay list: each lists the name prefixes of its pictures.
[grain]
title = Grain
prefix = grain_a, grain_b

[light]
title = Light
prefix = light_a

[frame]
title = Frames
prefix = frame_a
""", {
        "free/grain_a-01": (480, 320, lambda w, h: grain(w, h, 11, 14, 0)),
        "free/grain_a-02": (480, 320, lambda w, h: grain(w, h, 12, 22, 3)),
        "pro/grain_b-01": (480, 320, lambda w, h: grain(w, h, 13, 30, 5)),
        "free/light_a-01": (480, 320, lambda w, h: light(w, h, 21, [(0.15, 0.2, 0.35, 90), (0.9, 0.9, 0.25, 50)])),
        "pro/light_a-02": (480, 320, lambda w, h: light(w, h, 22, [(0.5, 0.0, 0.45, 100), (0.5, 1.0, 0.2, 30)])),
        "free/frame_a-01": (480, 320, lambda w, h: frame(w, h, 31, 0.28, False)),
        "pro/frame_a-02": (480, 320, lambda w, h: frame(w, h, 32, 0.22, True)),
    }),
    "oldphoto": ("""# The groups of the old-photo list: each lists the name prefixes of its pictures.
[paper]
title = Paper
prefix = oldphoto_a

[worn]
title = Worn
prefix = oldphoto_b
""", {
        "free/oldphoto_a-01": (480, 320, lambda w, h: aged_paper(w, h, 41, (208, 176, 128), 0, 0, 0.25)),
        "free/oldphoto_a-02": (480, 320, lambda w, h: aged_paper(w, h, 42, (196, 160, 120), 3, 0, 0.35)),
        "pro/oldphoto_a-03": (480, 320, lambda w, h: aged_paper(w, h, 43, (188, 172, 150), 1, 1, 0.3)),
        "free/oldphoto_b-01": (480, 320, lambda w, h: aged_paper(w, h, 44, (200, 168, 118), 5, 2, 0.45)),
        "pro/oldphoto_b-02": (480, 320, lambda w, h: aged_paper(w, h, 45, (180, 150, 110), 8, 3, 0.55)),
    }),
    "dirt": ("""# The groups of the dirt list: each lists the name prefixes of its pictures.
[dust]
title = Dust
prefix = dst

[scratches]
title = Scratches
prefix = scr

[hairs]
title = Hairs
prefix = fib
""", {
        "free/dst-01": (480, 320, lambda w, h: dust(w, h, 51, 260, 0.9)),
        "free/dst-02": (480, 320, lambda w, h: dust(w, h, 52, 600, 0.75)),
        "pro/dst-03": (480, 320, lambda w, h: dust(w, h, 53, 1200, 0.6)),
        "free/scr-01": (480, 320, lambda w, h: scratches(w, h, 61, 5)),
        "pro/scr-02": (480, 320, lambda w, h: scratches(w, h, 62, 14)),
        "free/fib-01": (480, 320, lambda w, h: hairs(w, h, 71, 4)),
        "pro/fib-02": (480, 320, lambda w, h: hairs(w, h, 72, 10)),
    }),
    "texture": ("""# The groups of the texture list: each lists the name prefixes of its pictures.
[canvas]
title = Canvas
prefix = canvas, linen

[paper]
title = Paper
prefix = paper
""", {
        "free/canvas-fine-01": (256, 256, lambda w, h: weave(w, 81, 4, 26, 10)),
        "free/canvas-coarse-01": (256, 256, lambda w, h: weave(w, 82, 8, 34, 14)),
        "pro/linen-plain-01": (256, 256, lambda w, h: weave(w, 83, 2, 18, 22)),
        "free/paper-rough-01": (256, 256, lambda w, h: rough_paper(w, 84, 40)),
        "pro/paper-smooth-01": (256, 256, lambda w, h: rough_paper(w, 85, 18)),
    }),
}


def main():
    for kind, (categories, files) in KINDS.items():
        root = os.path.join(OUT, kind)
        os.makedirs(root, exist_ok=True)
        with open(os.path.join(root, "category.ini"), "w", encoding="utf-8") as f:
            f.write(categories)
        for name, (width, height, draw) in files.items():
            rows, channels = draw(width, height)
            path = os.path.join(root, name + ".png")
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(png(width, height, rows, channels))
    root = os.path.join(OUT, "paper")
    os.makedirs(root, exist_ok=True)
    for name, (width, height, draw) in PAPERS.items():
        rows, channels = draw(width, height)
        with open(os.path.join(root, name + ".png"), "wb") as f:
            f.write(png(width, height, rows, channels))


if __name__ == "__main__":
    main()
