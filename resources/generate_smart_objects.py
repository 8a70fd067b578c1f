#!/usr/bin/env python3
"""Writes the smart-object content of the resource bundle: the ".len" descriptions
under res/object/smart/{free,pro} (rounded polygons, a rainbow ring and arch, a
teapot and a globe, each with sliders, check boxes and colours), the groups
res/object/smart/category.ini, the meshes (a teapot of a revolved body and lid with
a swept spout and handle, a UV sphere) as OBJ files, the textures (a glaze, a decal
band, a planet with noise continents, a flat normal map) as PNG files, and under
smart/ the SVG sources of every description's thumbnail ("-t.png"), which the build
renders into the bundle. Everything is made here; run it again after a change.

Run from anywhere: python3 resources/generate_smart_objects.py
"""
import json
import math
import os
import random
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.join(HERE, "res", "object", "smart")
SRC = os.path.join(HERE, "smart")


def write(path, text, mode="w"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, mode, **({} if "b" in mode else {"encoding": "utf-8"})) as f:
        f.write(text)


# ----------------------------------------------------------------------- PNG


def png(path, width, height, pixel):
    """Writes an RGBA PNG; pixel(x, y) gives (r, g, b, a)."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
            + chunk(b"IEND", b""))
    write(path, data, "wb")


class Noise:
    """Value noise on a lattice that wraps around horizontally (for a sphere's
    longitude), summed over octaves."""

    def __init__(self, seed, cells):
        rnd = random.Random(seed)
        self.cells = cells
        self.grid = [[rnd.random() for _ in range(cells * 16 + 1)] for _ in range(cells * 16 + 1)]

    def value(self, u, v, cells):
        x = u * cells
        y = v * cells
        x0 = int(math.floor(x))
        y0 = int(math.floor(y))
        fx = x - x0
        fy = y - y0
        sx = fx * fx * (3 - 2 * fx)
        sy = fy * fy * (3 - 2 * fy)
        g = self.grid

        def at(i, j):
            return g[j % (cells + 1)][i % cells]
        top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx
        bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx
        return top + (bottom - top) * sy

    def fractal(self, u, v):
        total = 0.0
        amplitude = 0.5
        cells = self.cells
        for _ in range(5):
            total += amplitude * self.value(u, v, cells)
            amplitude *= 0.5
            cells *= 2
        return total


def planet_texture(path):
    noise = Noise(7, 4)
    w, h = 512, 256

    def pixel(x, y):
        u = x / w
        v = y / h
        latitude = abs(v - 0.5) * 2
        n = noise.fractal(u, v)
        if latitude > 0.86 + 0.06 * (n - 0.5):
            return (236, 242, 248, 255)
        if n > 0.52:
            height = min(1.0, (n - 0.52) / 0.25)
            dry = max(0.0, 1 - latitude * 1.6)
            return (int(70 + 110 * height * dry), int(130 + 50 * height - 40 * dry * height), int(60 + 40 * height), 255)
        depth = min(1.0, (0.52 - n) / 0.3)
        return (int(20 + 30 * (1 - depth)), int(70 + 60 * (1 - depth)), int(150 + 60 * (1 - depth)), 255)
    png(path, w, h, pixel)


def glaze_texture(path):
    """A glazed porcelain: a warm white with faint crackle and blue rings around."""
    noise = Noise(11, 8)
    w, h = 256, 256

    def pixel(x, y):
        u = x / w
        v = y / h
        n = noise.fractal(u, v)
        base = 232 + int(18 * (n - 0.5))
        ring = 0.5 + 0.5 * math.cos(v * math.pi * 2 * 6)
        if ring > 0.93:
            return (40, 80, 170, 255)
        return (min(255, base + 8), min(255, base + 2), max(0, base - 14), 255)
    png(path, w, h, pixel)


def decal_texture(path):
    """Gold bands on transparency, drawn over the glaze in a second pass."""
    w, h = 128, 256

    def pixel(x, y):
        v = y / h
        band = abs(math.sin(v * math.pi * 4))
        if band > 0.96:
            return (212, 170, 60, 255)
        return (0, 0, 0, 0)
    png(path, w, h, pixel)


def flat_normal(path):
    png(path, 8, 8, lambda x, y: (128, 128, 255, 255))


# ----------------------------------------------------------------------- OBJ


class Mesh:
    def __init__(self):
        self.v = []
        self.vt = []
        self.vn = []
        self.f = []

    def vertex(self, p, t, n):
        length = math.sqrt(sum(c * c for c in n)) or 1.0
        self.v.append(p)
        self.vt.append(t)
        self.vn.append(tuple(c / length for c in n))
        return len(self.v)

    def grid(self, rows, columns, point, closed_columns=True):
        """A surface of (rows + 1) x (columns + 1) vertices; point(i, j) gives the
        position, texture coordinates and normal. Faces wind counter-clockwise seen
        from the side the normal points to."""
        index = [[self.vertex(*point(i, j)) for j in range(columns + 1)] for i in range(rows + 1)]
        for i in range(rows):
            for j in range(columns):
                a, b = index[i][j], index[i][j + 1]
                c, d = index[i + 1][j + 1], index[i + 1][j]
                self.f.append((a, d, c, b))

    def text(self, title):
        out = [f"# {title}, written by resources/generate_smart_objects.py"]
        out += ["v %.5f %.5f %.5f" % p for p in self.v]
        out += ["vt %.5f %.5f" % t for t in self.vt]
        out += ["vn %.4f %.4f %.4f" % n for n in self.vn]
        out += ["f " + " ".join(f"{i}/{i}/{i}" for i in face) for face in self.f]
        return "\n".join(out) + "\n"


def revolve(mesh, profile, segments, v0, v1):
    """A surface turned about the y axis from a profile of (radius, height) points
    running from top to bottom; normals from the profile's slope."""
    count = len(profile)

    def point(i, j):
        r, y = profile[i]
        a = 2 * math.pi * j / segments
        prev = profile[max(0, i - 1)]
        nxt = profile[min(count - 1, i + 1)]
        dr = nxt[0] - prev[0]
        dy = nxt[1] - prev[1]
        # Outward normal of the profile (it runs downward).
        nr, ny = -dy, dr
        p = (r * math.cos(a), y, -r * math.sin(a))
        n = (nr * math.cos(a), ny, -nr * math.sin(a))
        t = (j / segments, v0 + (v1 - v0) * i / (count - 1))
        return p, t, n
    mesh.grid(count - 1, segments, point)


def sweep(mesh, centre, radius, steps, sides, v0, v1):
    """A tube of the given radius along a path centre(s), s in 0 .. 1."""
    def frame(s):
        e = 1e-3
        a = centre(max(0.0, s - e))
        b = centre(min(1.0, s + e))
        t = [b[k] - a[k] for k in range(3)]
        length = math.sqrt(sum(c * c for c in t)) or 1.0
        t = [c / length for c in t]
        # The paths lie in the x-y plane: z is one side of the tube.
        side = [0.0, 0.0, 1.0]
        normal = [t[1] * side[2] - t[2] * side[1], t[2] * side[0] - t[0] * side[2], t[0] * side[1] - t[1] * side[0]]
        return normal, side

    def point(i, j):
        s = i / steps
        c = centre(s)
        n1, n2 = frame(s)
        a = 2 * math.pi * j / sides
        r = radius(s)
        n = [n1[k] * math.cos(a) + n2[k] * math.sin(a) for k in range(3)]
        p = tuple(c[k] + r * n[k] for k in range(3))
        return p, (j / sides, v0 + (v1 - v0) * s), tuple(n)
    mesh.grid(steps, sides, point)


def teapot():
    mesh = Mesh()
    body = []
    for k in range(25):
        # From the rim down round the belly to the foot.
        a = math.pi * k / 24
        r = 0.55 + 0.32 * math.sin(a) - 0.06 * (k / 24)
        y = 0.45 - 0.9 * (1 - math.cos(a)) / 2
        body.append((r, y))
    body.append((0.52, -0.48))
    body.append((0.0, -0.48))
    revolve(mesh, body, 48, 0.0, 1.0)
    lid = [(0.0, 0.72), (0.06, 0.71), (0.07, 0.66), (0.05, 0.62), (0.2, 0.58), (0.42, 0.5), (0.56, 0.45)]
    revolve(mesh, lid, 48, 0.0, 0.2)

    def spout(s):
        return (0.8 + 0.45 * s, -0.1 + 0.45 * s * s + 0.2 * s, 0.0)
    sweep(mesh, spout, lambda s: 0.14 - 0.07 * s, 16, 16, 0.2, 0.6)

    def handle(s):
        return (-0.8 - 0.32 * math.sin(math.pi * s), 0.28 - 0.53 * s, 0.0)
    sweep(mesh, handle, lambda s: 0.06, 20, 12, 0.6, 1.0)
    return mesh


def sphere(rows=32, columns=64):
    mesh = Mesh()

    def point(i, j):
        theta = math.pi * i / rows
        phi = 2 * math.pi * j / columns
        n = (math.sin(theta) * math.cos(phi), math.cos(theta), -math.sin(theta) * math.sin(phi))
        return n, (j / columns, 1 - i / rows), n
    mesh.grid(rows, columns, point)
    return mesh


# ---------------------------------------------------------------- descriptions


def slider(name, low, high, default, real=False):
    entry = {"control": "sliderbox", "name": name, "title": "smartobject/" + name.lower(),
             "range": f"{low},{high}", "default": default}
    if real:
        entry["valuetype"] = "real"
    return entry


def colour(name, rgb):
    return {"control": "color", "name": name, "title": "smartobject/" + name.lower(),
            "default": ",".join(str(c) for c in rgb)}


def check(name, default):
    return {"control": "checkbox", "name": name, "title": "smartobject/" + name.lower(), "default": default}


def constant(name, value):
    return {"control": "constant", "name": name, "default": value}


def polygon(sides, softness, rgb):
    return {"name": "singlepoly", "controls": [
        slider("sides", 3, 12, sides), slider("softness", 0, 50, softness), colour("color", rgb)]}


def rainbow(arc, padding):
    return {"name": "rainbowring", "controls": [
        slider("thickness", 0.05, 0.6, 0.25, True), slider("inside", 0, 1, 0.3, True),
        slider("outside", 0, 1, 0.3, True), slider("arc", -1, 1, arc, True),
        slider("padding", 0, 1, padding, True), check("reverse", False)]}


def mesh_description(renderer, obj, materials, rotate, rgb, direction=180):
    return {"name": renderer, "controls": [
        slider("rotateX", -180, 180, rotate[0]), slider("rotateY", -180, 180, rotate[1]),
        slider("rotateZ", -180, 180, rotate[2]), slider("distance", 0, 40, 10),
        slider("offsetX", 0, 100, 0), slider("offsetY", 0, 100, 0),
        slider("brightness", 0, 100, 35), slider("intensity", 0, 150, 90),
        slider("direction", 0, 360, direction), slider("shininess", 1, 128, 24),
        colour("color", rgb), constant("obj", obj), constant("materials", materials),
        constant("trans", [0, 0, 0])]}


DESCRIPTIONS = {
    "free/Triangle": polygon(3, 12, (232, 86, 60)),
    "free/Pentagon": polygon(5, 20, (246, 176, 40)),
    "free/Hexagon-Soft": polygon(6, 45, (70, 150, 220)),
    "free/Octagon": polygon(8, 8, (120, 190, 90)),
    "free/Rainbow-Ring": rainbow(-1, 0),
    "free/Rainbow-Arch": rainbow(0, 0.6),
    "pro/Teapot": mesh_description("teapot", "teapot.obj", [{"texture": "glaze.png", "normal": "flat-n.png"}],
                                   (20, -30, 0), (230, 230, 230)),
    "pro/Teapot-Gilded": mesh_description("teapot", "teapot.obj",
                                          [{"texture": "glaze.png", "normal": "flat-n.png"},
                                           {"texture": "decal.png", "normal": "flat-n.png"}],
                                          (25, 30, 0), (230, 230, 230)),
    "pro/Globe": mesh_description("earth", "globe.obj", [{"texture": "planet.png", "normal": "flat-n.png"}],
                                  (15, 0, -20), (40, 90, 180)),
}


# ------------------------------------------------------------------- thumbnails


def svg(body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">\n'
            f'{body}</svg>\n')


def poly_thumbnail(sides, softness, rgb):
    pts = []
    for k in range(sides):
        a = -math.pi / 2 + 2 * math.pi * k / sides
        pts.append((64 + 54 * math.cos(a), 66 + 54 * math.sin(a)))
    t = softness / 100
    d = ""
    for i in range(1, sides + 1):
        a, b, c = pts[i - 1], pts[i % sides], pts[(i + 1) % sides]
        p = (a[0] + (b[0] - a[0]) * (1 - t), a[1] + (b[1] - a[1]) * (1 - t))
        q = (b[0] + (c[0] - b[0]) * t, b[1] + (c[1] - b[1]) * t)
        d += ("M" if i == 1 else "L") + "%.1f %.1f Q%.1f %.1f %.1f %.1f " % (p + b + q)
    return svg(f'  <path d="{d}Z" fill="rgb{tuple(rgb)}"/>\n')


RAINBOW = ["#a300ce", "#3043f6", "#00c8e0", "#74f963", "#e6b200", "#f9620c", "#c300b1"]


def rainbow_thumbnail(arch):
    body = ""
    cy = 100 if arch else 64
    for k, c in enumerate(reversed(RAINBOW)):
        r = 56 - k * 4
        if arch:
            body += f'  <path d="M{64 - r} {cy} A{r} {r} 0 0 1 {64 + r} {cy}" fill="none" stroke="{c}" stroke-width="4.4"/>\n'
        else:
            body += f'  <circle cx="64" cy="{cy}" r="{r}" fill="none" stroke="{c}" stroke-width="4.4"/>\n'
    return svg(body)


def teapot_thumbnail(gilded):
    body = ('  <defs><radialGradient id="g" cx="0.35" cy="0.35" r="0.8">'
            '<stop offset="0" stop-color="#ffffff"/><stop offset="1" stop-color="#b8bcc4"/></radialGradient></defs>\n'
            '  <path d="M92 62 C110 58 112 44 118 38 L114 36 C106 44 102 52 90 54 Z" fill="url(#g)" stroke="#8a8f99"/>\n'
            '  <path d="M30 58 C10 56 10 86 32 88" fill="none" stroke="#8a8f99" stroke-width="7"/>\n'
            '  <ellipse cx="62" cy="76" rx="36" ry="30" fill="url(#g)" stroke="#8a8f99"/>\n'
            '  <ellipse cx="62" cy="48" rx="24" ry="7" fill="url(#g)" stroke="#8a8f99"/>\n'
            '  <circle cx="62" cy="39" r="5" fill="url(#g)" stroke="#8a8f99"/>\n'
            '  <path d="M28 70 Q62 78 96 70" fill="none" stroke="#2850aa" stroke-width="3"/>\n')
    if gilded:
        body += '  <path d="M27 82 Q62 90 97 82" fill="none" stroke="#d4aa3c" stroke-width="4"/>\n'
    return svg(body)


def globe_thumbnail():
    return svg('  <defs><radialGradient id="s" cx="0.35" cy="0.35" r="0.75">'
               '<stop offset="0" stop-color="#4a8fd8"/><stop offset="1" stop-color="#10305e"/></radialGradient></defs>\n'
               '  <circle cx="64" cy="64" r="54" fill="url(#s)"/>\n'
               '  <path d="M36 40 C50 30 62 42 56 54 C50 66 34 60 30 52 Z" fill="#5a9a48"/>\n'
               '  <path d="M70 62 C86 56 98 70 90 86 C82 98 68 90 70 76 Z" fill="#7aa850"/>\n'
               '  <path d="M40 16 C56 10 74 10 88 16 L84 20 C70 16 56 16 44 20 Z" fill="#eef2f8"/>\n')


THUMBNAILS = {
    "free/Triangle": poly_thumbnail(3, 12, (232, 86, 60)),
    "free/Pentagon": poly_thumbnail(5, 20, (246, 176, 40)),
    "free/Hexagon-Soft": poly_thumbnail(6, 45, (70, 150, 220)),
    "free/Octagon": poly_thumbnail(8, 8, (120, 190, 90)),
    "free/Rainbow-Ring": rainbow_thumbnail(False),
    "free/Rainbow-Arch": rainbow_thumbnail(True),
    "pro/Teapot": teapot_thumbnail(False),
    "pro/Teapot-Gilded": teapot_thumbnail(True),
    "pro/Globe": globe_thumbnail(),
}

CATEGORIES = """# The groups of the smart-object list: each lists the name prefixes of its descriptions.

[shapes]
title = Shapes
prefix = triangle, pentagon, hexagon, octagon

[rainbows]
title = Rainbows
prefix = rainbow

[objects]
title = Objects
prefix = teapot, globe
"""


def main():
    write(os.path.join(RES, "category.ini"), CATEGORIES)
    for rel, description in DESCRIPTIONS.items():
        write(os.path.join(RES, rel + ".len"), json.dumps(description, indent=1) + "\n")
    for rel, text in THUMBNAILS.items():
        write(os.path.join(SRC, rel + "-t.svg"), text)
    pro = os.path.join(RES, "pro")
    write(os.path.join(pro, "teapot.obj"), teapot().text("A teapot"))
    # The 3D effect's teapot is raised by half a unit, which its renderer takes off
    # again. Its camera (45 degrees high, 2.8 units away on a square photo, further
    # by the aspect on a portrait one) keeps in view every sphere of radius
    # 2.8 sin(22.5 degrees) = 1.07 about the model's centre: scaled by 0.7 every
    # point lies within 1.0 of it, so spout and handle stay in the picture at every
    # turn and every aspect.
    scale = 0.7
    standing = teapot()
    standing.v = [(scale * x, scale * y + 0.5, scale * z) for x, y, z in standing.v]
    write(os.path.join(HERE, "res", "shader", "teapot.obj"),
          standing.text("A teapot scaled to its camera and raised by half a unit"))
    write(os.path.join(pro, "globe.obj"), sphere().text("A UV sphere"))
    glaze_texture(os.path.join(pro, "glaze.png"))
    decal_texture(os.path.join(pro, "decal.png"))
    planet_texture(os.path.join(pro, "planet.png"))
    flat_normal(os.path.join(pro, "flat-n.png"))


if __name__ == "__main__":
    main()
