#!/usr/bin/env python3
"""Writes the light-effect content of the bundle, all drawn or computed here:

- res/filter/lensflare: category.ini and the free, pro and test descriptions (.len)
  with their "-t.jpg" thumbnails (a soft glow in the effect's colours);
- res/filter/lightleak: category.ini and the free, pro and test light-leak
  descriptions (.len, one anchored by "anchor-pos" 2,1, one whose "anchor-pos" has a
  single part; the test ones declare slider, check box, colour and unknown controls)
  with their "-t.jpg" thumbnails;
- res/filter/bokeh: category.ini and the free and pro bokeh descriptions: discs of
  the tab's shape ("shape000" .. "shape003") scattered around the centre handle in
  the colour groups its mode names ("color", "color0" .. "color2": color000 ..
  color208), with "-t.jpg" thumbnails of coloured discs;
- res/filter/lightetc: category.ini and the free, pro and test descriptions of
  lights with generated controls (sliders, check boxes, colours, light shapes,
  constants and values, a "$tint"), the wall lamps drawn from the light profiles
  below in rows of "ies_number" lamps ("grouptype1" .. "grouptype8" name the
  "pos_<i><n>" groups), their centre from "ies_offset" and constants from the
  profile's companion file;
- res/filter/bshape: the bokeh shapes bshape_t-NNN-name.png with the three
  companions bshape-NNN-name-001 .. -003.png (the shape at three softnesses);
- res/filter/lightshape: the light shapes shape-NNN.png, each with its LM-63
  photometric profile shape-NNN.ies (the candela table the picture shows) and a
  shape-NNN.ini companion: a JSON object naming it and holding the constants the
  lights descriptions take for it ("ies_zoom", "ies_brightness").

Needs cjpeg (package libjpeg-turbo-progs) for the thumbnails; the output does not
vary between runs."""
import json
import math
import os
import struct
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.join(HERE, "res", "filter")


def write_text(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path + ".tmp", "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    os.replace(path + ".tmp", path)


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a) in 0..255."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(bytes(max(0, min(255, int(c + 0.5))) for c in pixel(x, y)))
    chunk = lambda kind, data: struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def write_jpg(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b)."""
    body = bytearray()
    for y in range(height):
        for x in range(width):
            body.extend(bytes(max(0, min(255, int(c + 0.5))) for c in pixel(x, y)))
    with tempfile.NamedTemporaryFile(suffix=".ppm") as ppm:
        ppm.write(b"P6\n%d %d\n255\n" % (width, height) + bytes(body))
        ppm.flush()
        with open(path + ".tmp", "wb") as out:
            subprocess.run(["cjpeg", "-quality", "90", "-optimize", ppm.name], stdout=out, check=True)
    os.replace(path + ".tmp", path)


# ---- light effects

def thumbnail(path, colours):
    """A glow at the upper left, a ring and spots towards the lower right."""
    w, h = 140, 100

    def pixel(x, y):
        r = g = b = 12.0
        for i, (cr, cg, cb) in enumerate(colours):
            cx, cy = 35 + i * 32, 30 + i * 20
            d = math.hypot(x - cx, y - cy) / (26.0 - i * 5)
            k = math.exp(-d * d * 1.6) if i == 0 else max(0.0, 1 - abs(d - 0.8) * 4) * 0.7
            r, g, b = r + cr * k, g + cg * k, b + cb * k
        return (r, g, b)

    write_jpg(path, w, h, pixel)


SUNRISE = {
    "anchor-pos": "0.3,0.3",
    "controls": [
        {"name": "size", "control": "sliderbox", "title": "scale", "valuetype": "real", "range": "0.3,1,2",
         "default": 1},
        {"name": "rays", "control": "checkbox", "title": "filteroption/rays", "default": True},
        {"name": "warm", "control": "color", "title": "color/tint", "default": "255,190,120", "pos": "right"},
    ],
    "resources": {
        "core": {"type": "glow", "scaletype": "scale", "size": "%size", "color": "%warm"},
        "ball": {"type": "glowball", "scaletype": "scale", "size": 0.5, "outercolor": "255,150,80"},
        "spikes": {"type": "spikeball", "scaletype": "scale", "count": 3, "view": "%rays"},
        "fan": {"type": "chromafan", "scaletype": "scale", "size": 0.7, "density": 0.4},
        "ring": {"type": "ring", "scaletype": "scale", "size": 0.5, "thickness": 0.25, "outside": 0.3},
        "iris": {"type": "iris", "scaletype": "scale", "size": 0.12},
        "disc": {"type": "disc", "scaletype": "scale", "size": 0.2},
        "halo": {"type": "fadering", "scaletype": "scale", "size": 0.9},
    },
    "objects": [
        {"file": "$core"}, {"file": "$ball"}, {"file": "$spikes"}, {"file": "$fan"},
        {"file": "$ring", "pos": 0.5}, {"file": "$iris", "pos": 1.3, "number": 3, "pos-range": "1.1,1.6"},
        {"file": "$disc", "pos": -0.4, "opacity": 0.6}, {"file": "$halo", "pos": 1.0, "opacity": 0.5},
    ],
}

RAINBOW = {
    "controls": [
        {"name": "$tint", "control": "constant", "default": "255,128,0"},
        {"name": "glow", "control": "color", "title": "color/tint", "default": "200,220,255"},
        {"name": "sparkles", "control": "sliderbox", "title": "filteroption/amount", "range": "1,10", "default": 3},
    ],
    "resources": {
        "hoop": {"type": "chromahoop", "scaletype": "scale", "size": 0.8, "density": 1, "softness": 1.4},
        "shimmer": {"type": "shimmer", "scaletype": "scale", "size": 0.6, "random": 11, "color": "%glow"},
        "sparkle": {"type": "sparkle", "scaletype": "scale", "size": 0.5, "count": "%sparkles"},
        "star": {"type": "starfilter", "scaletype": "scale", "count": 6},
        "stripe": {"type": "stripe", "scaletype": "scale", "size": 1.5},
        "fan": {"type": "randomfan", "scaletype": "scale", "density": 0.5},
        "poly": {"type": "singlepoly", "scaletype": "scale", "size": 0.4},
        "glowring": {"type": "glowring", "scaletype": "scale", "ringcolor": 2.2},
    },
    "objects": [
        {"file": "$shimmer"}, {"file": "$hoop", "pos": 0.4}, {"file": "$sparkle"}, {"file": "$star"},
        {"file": "$stripe"}, {"file": "$fan"}, {"file": "$poly", "pos": 1.4, "number": 2, "pos-range": "1.2,1.8"},
        {"file": "$glowring", "pos": 0.8},
    ],
}

LAMP = {
    "controls": [
        {"name": "profile", "control": "lightshape", "title": "decoration/shapes",
         "default": ":/res/filter/lightshape/free/shape-101.ies"},
        {"name": "lamp", "control": "color", "title": "color/tint", "default": "255,230,190"},
        {"name": "$tint", "control": "constant", "default": "255,128"},
    ],
    "resources": {
        "light": {"type": "ies", "scaletype": "scale", "file": "%profile", "color": "%lamp", "size": 1.2,
                  "offset": 0.5},
        "spot": {"type": "glow", "scaletype": "scale", "size": 0.15},
    },
    "objects": [{"file": "$light"}, {"file": "$spot"}],
}

GLOW = {
    "resources": {"soft": {"type": "glow", "scaletype": "scale", "curve": -0.4, "color": "255,240,220"}},
    "objects": [{"file": "$soft"}],
}

LENS_FLARES = [
    ("test/flare-sunrise", SUNRISE, [(255, 200, 120), (255, 120, 60), (120, 160, 255)]),
    ("test/spectrum-rainbow", RAINBOW, [(200, 220, 255), (255, 80, 200), (80, 255, 160)]),
    ("test/lamp-wall", LAMP, [(255, 230, 190), (120, 100, 80)]),
    ("test/glow-soft", GLOW, [(255, 240, 220)]),
    ("free/flare-sunrise", SUNRISE, [(255, 200, 120), (255, 120, 60), (120, 160, 255)]),
    ("free/glow-soft", GLOW, [(255, 240, 220)]),
    ("pro/spectrum-rainbow", RAINBOW, [(200, 220, 255), (255, 80, 200), (80, 255, 160)]),
]


def lens_flares():
    write_descriptions(os.path.join(RES, "lensflare"), LENS_FLARES,
                       "[classic]\ntitle = Classic\nprefix = flare, glow\n\n"
                       "[spectral]\ntitle = Spectral\nprefix = spectrum, lamp\n")


# Light leaks: broad glows of warm light entering from an edge of the frame.
LEAK_CORNER = {
    "anchor-pos": "2,1",
    "resources": {
        "wash": {"type": "glow", "scaletype": "scale", "size": 1.6, "curve": -0.2, "color": "255,150,70"},
        "hot": {"type": "glow", "scaletype": "scale", "size": 0.5, "color": "255,220,160"},
    },
    "objects": [{"file": "$wash"}, {"file": "$hot"}, {"file": "$wash", "pos": 0.6, "opacity": 0.5}],
}

LEAK_EDGE = {
    "anchor-pos": "1",
    "resources": {
        "band": {"type": "glow", "scaletype": "scale", "size": 1.2, "curve": -0.3, "color": "255,90,60"},
    },
    "objects": [{"file": "$band"}, {"file": "$band", "pos": 0.8, "opacity": 0.4}],
}

LEAK_DAWN = {
    "resources": {
        "sky": {"type": "glow", "scaletype": "scale", "size": 1.4, "curve": -0.1, "color": "255,200,120"},
        "rose": {"type": "glow", "scaletype": "scale", "size": 0.8, "color": "255,120,170"},
    },
    "objects": [{"file": "$sky"}, {"file": "$rose", "pos": 0.5, "opacity": 0.7}],
}

LEAK_AMBER = {
    "controls": [
        {"name": "spread", "control": "sliderbox", "title": "scale", "range": "0,10,50,100", "default": 40},
        {"name": "streak", "control": "checkbox", "title": "filteroption/rays", "default": True},
        {"name": "warm", "control": "color", "title": "color/tint", "default": "255,170,90"},
        {"name": "shape", "control": "lightshape", "title": "decoration/shapes"},
    ],
    "resources": {
        "wash": {"type": "glow", "scaletype": "scale", "size": 1.6, "color": "%warm"},
        "band": {"type": "stripe", "scaletype": "scale", "size": 2.0, "view": "%streak"},
        "edge": {"type": "fadering", "scaletype": "scale", "size": 1.2},
    },
    "objects": [{"file": "$wash"}, {"file": "$band"}, {"file": "$edge", "pos": 0.6, "opacity": 0.5}],
}

LEAK_ROSE = {
    "controls": [
        {"name": "glow", "control": "sliderbox", "title": "filteroption/amount", "valuetype": "real", "range": "0,100",
         "default": 60},
        {"name": "broken", "control": "sliderbox", "title": "scale", "range": "5"},
    ],
    "resources": {
        "wash": {"type": "glow", "scaletype": "scale", "size": 1.4, "color": "255,120,150"},
        "ring": {"type": "glowring", "scaletype": "scale", "size": 0.9},
    },
    "objects": [{"file": "$wash"}, {"file": "$ring", "pos": 0.5}],
}

LEAK_PLAIN = {
    "resources": {"wash": {"type": "glow", "scaletype": "scale", "size": 1.8, "color": "255,220,160"}},
    "objects": [{"file": "$wash"}],
}

LIGHT_LEAKS = [
    ("test/leak-warm-amber", LEAK_AMBER, [(255, 170, 90), (255, 120, 40)]),
    ("test/leak-rose", LEAK_ROSE, [(255, 120, 150), (200, 90, 160)]),
    ("test/warm-plain", LEAK_PLAIN, [(255, 220, 160)]),
    ("free/leak-corner", LEAK_CORNER, [(255, 150, 70), (255, 220, 160)]),
    ("free/leak-edge", LEAK_EDGE, [(255, 90, 60)]),
    ("pro/warm-dawn", LEAK_DAWN, [(255, 200, 120), (255, 120, 170)]),
]


def write_descriptions(root, entries, categories):
    write_text(os.path.join(root, "category.ini"),
               "# The light effects' groups: each lists the name prefixes of its descriptions.\n" + categories)
    for name, description, colours in entries:
        path = os.path.join(root, name)
        write_text(path + ".len", json.dumps(description, indent=2, sort_keys=True) + "\n")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        thumbnail(path + "-t.jpg", colours)


def light_leaks():
    write_descriptions(os.path.join(RES, "lightleak"), LIGHT_LEAKS,
                       "[leaks]\ntitle = Leaks\nprefix = leak\n\n[warm]\ntitle = Warm\nprefix = warm\n")


# ---- bokeh

# The colour groups of the bokeh tab's modes: mode m names "color0%02d" (the
# nearest discs), "color1%02d" and "color2%02d" (the farther, paler ones). White
# shape pixels take the hue and saturation shifts as their colour; mode 0 takes
# them from the photo under each disc.
BOKEH_HUES = {1: None, 2: (0, 30), 3: (30, 90), 4: (120, 180), 5: (180, 240), 6: (240, 300), 7: (300, 359),
              8: (0, 359)}


def bokeh_groups():
    groups = {}
    for layer, (saturation, lightness) in enumerate(((255, "0,0"), (190, "-30,0"), (130, "-70,-20"))):
        groups["color%d00" % layer] = {"hue": "background", "saturation": "background",
                                       "lightness-range": lightness}
        for mode, hues in BOKEH_HUES.items():
            key = "color%d%02d" % (layer, mode)
            if hues is None:
                groups[key] = {"saturation": 0, "lightness-range": "-127,0"}
            else:
                groups[key] = {"hue-range": "%d,%d" % hues, "saturation": saturation, "lightness-range": lightness}
    return groups


def bokeh_description(layers):
    """layers: (shape key, colour key, number, scale range, opacity range, spread)."""
    controls = [{"name": "shape%03d" % i, "control": "constant", "valuetype": "string", "default": ""}
                for i in range(4)]
    controls += [{"name": name, "control": "constant", "valuetype": "string", "default": "color000"}
                 for name in ("color", "color0", "color1", "color2")]
    objects = []
    for shape, colour, number, scale, opacity, spread in layers:
        objects.append({"file": "%" + shape, "group": "%" + colour, "number": number, "pos": 0,
                        "offsetx-range": "-%g,%g" % (spread * 1.5, spread * 1.5),
                        "offsety-range": "-%g,%g" % (spread, spread), "scale-range": scale,
                        "opacity-range": opacity, "rotate-type": "fixuser"})
    return {"controls": controls, "groups": bokeh_groups(), "objects": objects}


BOKEH_CITY = bokeh_description([
    ("shape003", "color2", 26, "1.2,2.4", "0.15,0.35", 0.55),
    ("shape002", "color1", 18, "0.9,1.6", "0.25,0.5", 0.5),
    ("shape001", "color0", 12, "0.6,1.2", "0.4,0.75", 0.45),
    ("shape000", "color", 10, "0.5,0.9", "0.5,0.9", 0.4),
])

BOKEH_SOFT = bokeh_description([
    ("shape003", "color2", 8, "2.6,4.0", "0.2,0.4", 0.45),
    ("shape002", "color1", 6, "2.0,3.0", "0.3,0.5", 0.4),
])

BOKEH_GLITTER = bokeh_description([
    ("shape001", "color1", 40, "0.3,0.7", "0.4,0.8", 0.6),
    ("shape000", "color0", 30, "0.2,0.5", "0.6,1.0", 0.55),
    ("shape003", "color2", 10, "1.0,1.8", "0.15,0.3", 0.5),
])


def bokeh_thumbnail(path, discs):
    """Soft coloured discs on a dark ground."""
    w, h = 140, 100

    def pixel(x, y):
        r = g = b = 14.0
        for cx, cy, radius, (cr, cg, cb) in discs:
            d = math.hypot(x - cx, y - cy) / radius
            k = max(0.0, min(1.0, (1.05 - d) * 8)) * 0.55
            r, g, b = r + cr * k, g + cg * k, b + cb * k
        return (r, g, b)

    write_jpg(path, w, h, pixel)


BOKEHS = [
    ("free/bokeh-city", BOKEH_CITY, [(30, 30, 14, (255, 190, 90)), (70, 55, 18, (120, 170, 255)),
                                     (110, 35, 12, (255, 120, 150)), (95, 78, 10, (255, 230, 160))]),
    ("free/bokeh-soft", BOKEH_SOFT, [(45, 50, 28, (255, 200, 140)), (100, 45, 24, (200, 220, 255))]),
    ("pro/glitter-gold", BOKEH_GLITTER, [(20 + 17 * i, 20 + (i * 37) % 60, 6, (255, 210, 120)) for i in range(7)]),
]


def bokeh():
    root = os.path.join(RES, "bokeh")
    write_text(os.path.join(root, "category.ini"),
               "# The bokeh descriptions' groups: each lists the name prefixes of its descriptions.\n"
               "[bokeh]\ntitle = Bokeh\nprefix = bokeh\n\n[glitter]\ntitle = Glitter\nprefix = glitter\n")
    for name, description, discs in BOKEHS:
        path = os.path.join(root, name)
        write_text(path + ".len", json.dumps(description, indent=2, sort_keys=True) + "\n")
        bokeh_thumbnail(path + "-t.jpg", discs)


# ---- lights with generated controls

# Where lamp i of a row of n sits: spaced evenly along the row around the centre
# handle, spacing in photo widths ("fixedpos" -2 x places a lamp x to the right).
def lamp_groups(spacing):
    groups = {"none": {"view": False}}
    for n in range(1, 9):
        for i in range(1, n + 1):
            groups["pos_%d%d" % (i, n)] = {"fixedpos": [round(-2 * (i - (n + 1) / 2.0) * spacing, 4), 0]}
    return groups


def lamp_description(extra_controls, profile, number, tint, spacing, glow, extra_resources=None, extra_objects=()):
    controls = [
        {"name": "ies_shape", "control": "lightshape", "title": "decoration/shapes",
         "default": ":/res/filter/lightshape/free/shape-%s.ies" % profile},
        {"name": "ies_number", "control": "sliderbox", "title": "filteroption/lamps", "range": "1,8",
         "default": number},
        {"name": "ies_offset", "control": "sliderbox", "title": "filteroption/location", "valuetype": "real",
         "range": "0.1,0.5,0.9", "default": 0.5},
        {"name": "lamp", "control": "color", "title": "filteroption/lampcolor", "default": "255,235,200"},
        {"name": "ies_zoom", "control": "constant", "valuetype": "int", "default": 0},
        {"name": "ies_brightness", "control": "constant", "valuetype": "int", "default": 0},
        {"name": "ies_center", "control": "constant", "valuetype": "string", "default": "0, 0.000000"},
        {"name": "spot", "control": "value", "default": 0.12},
    ] + extra_controls
    if tint is not None:
        controls.insert(0, {"name": "$tint", "control": "constant", "default": tint})
    resources = {
        "light": {"type": "ies", "scaletype": "scale", "file": "%ies_shape", "color": "%lamp", "size": 1.3,
                  "offset": "%ies_offset", "zoom": "%ies_zoom", "brightness": "%ies_brightness"},
        "bulb": {"type": "glow", "scaletype": "scale", "size": 0.1, "color": "%lamp", "view": "%glow"},
    }
    resources.update(extra_resources or {})
    objects = list(extra_objects)
    for i in range(1, 9):
        objects.append({"file": "$light", "group": "%grouptype" + str(i), "pos": 0, "center": "%ies_center"})
        objects.append({"file": "$bulb", "group": "%grouptype" + str(i), "pos": 0, "opacity": 0.8})
        if "up" in resources:
            objects.append({"file": "$up", "group": "%grouptype" + str(i), "pos": 0, "center": "%ies_center",
                            "opacity": 0.6})
    controls.append({"name": "glow", "control": "checkbox", "title": "filteroption/bulbs", "default": glow})
    for i in range(1, 9):
        controls.append({"name": "grouptype%d" % i, "control": "constant", "valuetype": "string",
                         "default": "pos_11" if i == 1 else "none"})
    return {"controls": controls, "groups": lamp_groups(spacing), "resources": resources, "objects": objects}


# The wall behind the lamps, washed faintly in its own colour.
LAMP_ROW = lamp_description([
    {"name": "wall", "control": "color", "title": "filteroption/wallcolor", "default": "90,80,70", "pos": "right"},
], "101", 3, "255,220,180", 0.12, True,
    {"wash": {"type": "glow", "scaletype": "scale", "size": 1.6, "curve": -0.3, "color": "%wall"}},
    [{"file": "$wash", "pos": 0, "opacity": 0.5}])

# A second, upward beam from each lamp in a profile of its own.
LAMP_WIDE = lamp_description([
    {"name": "beam", "control": "lightshape", "title": "filteroption/upbeam", "pos": "right",
     "default": ":/res/filter/lightshape/free/shape-105.ies"},
], "102", 2, None, 0.2, False,
    {"up": {"type": "ies", "scaletype": "scale", "file": "%beam", "color": "%lamp", "size": 1.1, "offset": 0.7,
            "brightness": -40}})

LAMP_SPOT = lamp_description([], "103", 1, "200,220,255", 0.1, True)


def lamp_thumbnail(path, lamps, colour):
    """Cones of light on a dark wall from lamps along the top."""
    w, h = 140, 100

    def pixel(x, y):
        r = g = b = 18.0
        for cx in lamps:
            dx, dy = (x - cx) / 14.0, (y - 8) / 30.0
            k = math.exp(-dx * dx / (0.2 + dy * dy * 0.6)) * max(0.0, 1 - dy * 0.9) if dy > -0.1 else 0.0
            r, g, b = r + colour[0] * k, g + colour[1] * k, b + colour[2] * k
        return (r, g, b)

    write_jpg(path, w, h, pixel)


LIGHTS_ETC = [
    ("free/lamp-row", LAMP_ROW, [35, 70, 105], (255, 220, 180)),
    ("free/lamp-spot", LAMP_SPOT, [70], (200, 220, 255)),
    ("pro/lamp-wide", LAMP_WIDE, [45, 95], (255, 235, 200)),
    ("test/lamp-test", LAMP_ROW, [25, 55, 85, 115], (255, 200, 160)),
]


def lights_etc():
    root = os.path.join(RES, "lightetc")
    write_text(os.path.join(root, "category.ini"),
               "# The lights' groups: each lists the name prefixes of its descriptions.\n"
               "[lamps]\ntitle = Lamps\nprefix = lamp\n")
    for name, description, lamps, colour in LIGHTS_ETC:
        path = os.path.join(root, name)
        write_text(path + ".len", json.dumps(description, indent=2, sort_keys=True) + "\n")
        lamp_thumbnail(path + "-t.jpg", lamps, colour)


# ---- bokeh shapes

def polygon_inside(x, y, sides, roundness):
    """Signed distance-like value: > 0 inside a regular polygon of radius 1."""
    r = math.hypot(x, y)
    if sides == 0:
        return 1 - r
    a = math.atan2(y, x) % (2 * math.pi / sides) - math.pi / sides
    edge = math.cos(math.pi / sides) / math.cos(a)
    return (edge * (1 - roundness) + roundness) - r


BOKEH = [("001-circle", 0, 0.0), ("002-hexagon", 6, 0.1), ("003-pentagon", 5, 0.05), ("004-heart", -1, 0.0),
         ("005-star", -5, 0.0)]


def bokeh_value(kind, sides, x, y):
    if sides == -1:  # heart
        x, y = x * 1.2, -y * 1.2 + 0.25
        v = (x * x + y * y - 1) ** 3 - x * x * y ** 3
        return -v * 3
    if sides == -5:  # five-pointed star
        a = math.atan2(y, x) + math.pi / 2
        r = math.hypot(x, y)
        edge = 0.55 + 0.45 * abs(math.cos(a * 2.5))
        return edge - r
    return polygon_inside(x, y, sides, kind)


def bokeh_shapes():
    root = os.path.join(RES, "bshape")
    write_text(os.path.join(root, "category.ini"),
               "# The bokeh shapes: one group of every shape.\n[shapes]\ntitle = Shapes\nprefix = bshape_t\n")
    for name, sides, roundness in BOKEH:
        for suffix, size, soft in (("", 48, 0.06), ("-001", 64, 0.03), ("-002", 64, 0.1), ("-003", 64, 0.2)):
            def pixel(x, y, size=size, soft=soft):
                u, v = (x + 0.5) / size * 2 - 1, (y + 0.5) / size * 2 - 1
                d = bokeh_value(roundness, sides, u * 1.1, v * 1.1)
                a = max(0.0, min(1.0, d / soft + 0.5))
                return (255, 255, 255, 255 * a)
            file = ("bshape_t-" if not suffix else "bshape-") + name + suffix + ".png"
            write_png(os.path.join(root, "free", file), size, size, pixel)


# ---- light shapes

# Number, name, candela profile, and the zoom and brightness the lights descriptions
# draw it with.
LIGHT_SHAPES = [
    ("101", "Downlight", lambda v: math.cos(math.radians(v)) ** 6 if v < 90 else 0.0, 0, 0),
    ("102", "Wide wash", lambda v: math.cos(math.radians(v)) ** 1.5 if v < 90 else 0.0, 20, -20),
    ("103", "Narrow spot", lambda v: math.exp(-(v / 12.0) ** 2), -30, 40),
    ("104", "Wall grazer", lambda v: 0.2 + 0.8 * math.exp(-((v - 60) / 18.0) ** 2) if v < 120 else 0.0, 0, 10),
    ("105", "Up and down", lambda v: max(math.cos(math.radians(v)) ** 4, 0.6 * max(0.0, -math.cos(math.radians(v))) ** 4),
     10, 0),
]


def ies_text(name, profile):
    angles = list(range(0, 181, 5))
    values = [round(1000 * profile(v), 2) for v in angles]
    lines = ["IESNA:LM-63-2002", "[TEST] generated", "[MANUFAC] none", "[LUMINAIRE] " + name, "TILT=NONE",
             "1 1000 1 %d 1 1 2 0 0 0" % len(angles), "1 1 100"]
    lines.append(" ".join(str(a) for a in angles))
    lines.append("0")
    for i in range(0, len(values), 10):
        lines.append(" ".join("%g" % v for v in values[i:i + 10]))
    return "\n".join(lines) + "\nEND\n"


def light_shapes():
    root = os.path.join(RES, "lightshape")
    write_text(os.path.join(root, "category.ini"),
               "# The light shapes: one group of every profile.\n[shapes]\ntitle = Shapes\nprefix = shape\n")
    for number, name, profile, zoom, brightness in LIGHT_SHAPES:
        base = os.path.join(root, "free", "shape-" + number)
        write_text(base + ".ies", ies_text(name, profile))
        companion = {"name": name, "profile": "shape-%s.ies" % number, "ies_zoom": zoom, "ies_brightness": brightness}
        write_text(base + ".ini", json.dumps(companion, indent=2, sort_keys=True) + "\n")

        def pixel(x, y, profile=profile):
            # The lamp at the top centre lighting the wall below it.
            dx, dy = (x - 31.5) / 20.0, (y + 2) / 20.0
            r = math.hypot(dx, dy) + 1e-6
            angle = math.degrees(math.acos(max(-1.0, min(1.0, dy / r))))
            k = min(1.0, profile(angle) * 1.6 / (0.3 + r * r))
            return (255 * k, 240 * k, 210 * k, 255)

        write_png(base + ".png", 64, 64, pixel)


def main():
    lens_flares()
    light_leaks()
    bokeh()
    lights_etc()
    bokeh_shapes()
    light_shapes()


if __name__ == "__main__":
    main()
