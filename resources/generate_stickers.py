#!/usr/bin/env python3
"""Writes the sticker library of the resource bundle: coloured SVG stickers on a
100 x 100 view box under res/stickers/<category>/, one icon and one background
picture per category under res/stickers/icons/ and res/stickers/backgrounds/, and
res/stickers/category.ini, which names each category's folder, the name prefixes
that order its stickers, its icon and its background. Every drawing is made here
from circles, polygons and curves; run it again after a change.

Run from anywhere: python3 resources/generate_stickers.py
"""
import math
import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "res", "stickers")
INK = "#2b2b2b"


def num(v):
    return ("%.2f" % v).rstrip("0").rstrip(".")


def svg(body, defs="", box="0 0 100 100", size=(100, 100)):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size[0]}" height="{size[1]}" '
            f'viewBox="{box}">\n<defs>{defs}</defs>\n{body}\n</svg>\n')


def radial(gid, inner, outer):
    return (f'<radialGradient id="{gid}" cx="38%" cy="32%" r="75%">'
            f'<stop offset="0" stop-color="{inner}"/><stop offset="1" stop-color="{outer}"/></radialGradient>')


def linear(gid, top, bottom, x2="0", y2="1"):
    return (f'<linearGradient id="{gid}" x1="0" y1="0" x2="{x2}" y2="{y2}">'
            f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/></linearGradient>')


def polygon(points):
    return "M" + " L".join(f"{num(x)} {num(y)}" for x, y in points) + " Z"


def star_points(n, outer, inner, cx=50, cy=50, turn=-90):
    pts = []
    for k in range(2 * n):
        r = outer if k % 2 == 0 else inner
        a = math.radians(turn + 180 * k / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def heart_path(cx=50, top=30, w=44, bottom=92):
    return (f"M{cx} {top} C{cx} {top - 16} {num(cx - w * 0.4)} {top - 22} {num(cx - w * 0.75)} {top - 18} "
            f"C{num(cx - w * 1.1)} {top - 12} {num(cx - w * 1.05)} {top + 22} {num(cx - w * 0.75)} {top + 36} "
            f"C{num(cx - w * 0.5)} {top + 48} {cx} {bottom - 8} {cx} {bottom} "
            f"C{cx} {bottom - 8} {num(cx + w * 0.5)} {top + 48} {num(cx + w * 0.75)} {top + 36} "
            f"C{num(cx + w * 1.05)} {top + 22} {num(cx + w * 1.1)} {top - 12} {num(cx + w * 0.75)} {top - 18} "
            f"C{num(cx + w * 0.4)} {top - 22} {cx} {top - 16} {cx} {top} Z")


def shine(cx, cy, rx, ry, turn=-30):
    return (f'<ellipse cx="{num(cx)}" cy="{num(cy)}" rx="{num(rx)}" ry="{num(ry)}" fill="#ffffff" '
            f'fill-opacity="0.45" transform="rotate({turn} {num(cx)} {num(cy)})"/>')


# ---- love ----

HEART_COLOURS = [("#ff7a8a", "#d81b3c"), ("#ffb3c7", "#e5487a"), ("#ff9d5c", "#e0531b"),
                 ("#c792ff", "#7b2fd6"), ("#7fd3ff", "#1d7fd1"), ("#ffe17a", "#e0a400")]


def love_stickers():
    out = {}
    for i, (a, b) in enumerate(HEART_COLOURS):
        defs = radial("g", a, b)
        body = (f'<path d="{heart_path()}" fill="url(#g)" stroke="{INK}" stroke-width="2.5" '
                f'stroke-linejoin="round"/>' + shine(33, 24, 10, 6))
        out[f"heart-{i + 1:02d}"] = svg(body, defs)
    # Two hearts side by side, a heart with an arrow, a heart balloon and a ring of hearts.
    defs = radial("g", "#ff8fa3", "#d81b3c") + radial("h", "#ffc1d1", "#e5487a")
    body = (f'<g transform="translate(-14 6) scale(0.7) translate(20 20)"><path d="{heart_path()}" '
            f'fill="url(#h)" stroke="{INK}" stroke-width="3"/></g>'
            f'<g transform="translate(22 14) scale(0.7)"><path d="{heart_path()}" fill="url(#g)" '
            f'stroke="{INK}" stroke-width="3"/></g>')
    out["hearts-pair"] = svg(body, defs)
    defs = radial("g", "#ff7a8a", "#c2102f")
    body = (f'<path d="{heart_path(50, 34, 38, 90)}" fill="url(#g)" stroke="{INK}" stroke-width="2.5"/>'
            f'<line x1="8" y1="78" x2="90" y2="22" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>'
            f'<path d="M90 22 L78 22 L86 32 Z" fill="#ffd34d" stroke="{INK}" stroke-width="2"/>'
            f'<path d="M8 78 L4 70 M8 78 L16 82 M14 74 L10 66 M14 74 L22 78" stroke="{INK}" '
            f'stroke-width="2.5" stroke-linecap="round"/>')
    out["heart-arrow"] = svg(body, defs)
    defs = radial("g", "#ff9db0", "#e0264a")
    body = (f'<path d="M50 70 Q46 82 54 90 Q60 96 52 100" fill="none" stroke="{INK}" stroke-width="1.5"/>'
            f'<path d="{heart_path(50, 20, 34, 70)}" fill="url(#g)" stroke="{INK}" stroke-width="2.5"/>'
            f'<path d="M46 72 L54 72 L50 66 Z" fill="#e0264a" stroke="{INK}" stroke-width="1.5"/>'
            + shine(36, 16, 8, 5))
    out["heart-balloon"] = svg(body, defs)
    ring = []
    for k in range(8):
        a = math.radians(45 * k)
        x, y = 50 + 34 * math.cos(a), 50 + 34 * math.sin(a)
        col = HEART_COLOURS[k % len(HEART_COLOURS)][1]
        ring.append(f'<g transform="translate({num(x - 9)} {num(y - 9)}) scale(0.18)">'
                    f'<path d="{heart_path()}" fill="{col}" stroke="{INK}" stroke-width="8"/></g>')
    out["hearts-ring"] = svg("".join(ring))
    defs = linear("g", "#fff3f6", "#ffc4d3")
    body = (f'<rect x="8" y="24" width="84" height="56" rx="4" fill="url(#g)" stroke="{INK}" stroke-width="2.5"/>'
            f'<path d="M8 26 L50 58 L92 26" fill="none" stroke="{INK}" stroke-width="2.5" stroke-linejoin="round"/>'
            f'<g transform="translate(38 44) scale(0.24)"><path d="{heart_path()}" fill="#e5487a" '
            f'stroke="{INK}" stroke-width="8"/></g>')
    out["love-letter"] = svg(body, defs)
    return out


# ---- party ----

def balloon(cx, colour, light, gid):
    return (radial(gid, light, colour),
            f'<path d="M{cx} 66 Q{cx - 4} 80 {cx + 3} 90 Q{cx + 8} 98 {cx} 100" fill="none" stroke="{INK}" '
            f'stroke-width="1.5"/><ellipse cx="{cx}" cy="38" rx="20" ry="26" fill="url(#{gid})" '
            f'stroke="{INK}" stroke-width="2.5"/><path d="M{cx - 4} 68 L{cx + 4} 68 L{cx} 63 Z" '
            f'fill="{colour}" stroke="{INK}" stroke-width="1.5"/>' + shine(cx - 8, 26, 6, 9, -20))


def party_stickers():
    out = {}
    colours = [("#e53935", "#ff8a80"), ("#1e88e5", "#90caf9"), ("#43a047", "#a5d6a7"),
               ("#fdd835", "#fff59d"), ("#8e24aa", "#ce93d8")]
    for i, (c, l) in enumerate(colours):
        d, b = balloon(50, c, l, "g")
        out[f"balloon-{i + 1:02d}"] = svg(b, d)
    d1, b1 = balloon(32, "#e53935", "#ff8a80", "a")
    d2, b2 = balloon(68, "#1e88e5", "#90caf9", "b")
    d3, b3 = balloon(50, "#fdd835", "#fff59d", "c")
    out["balloons-bunch"] = svg(b1 + b2 + f'<g transform="translate(0 -8)">{b3}</g>', d1 + d2 + d3)
    for i, (c, l) in enumerate([("#ffb300", "#fff176"), ("#ff7043", "#ffccbc"), ("#26c6da", "#b2ebf2")]):
        body = (f'<path d="{polygon(star_points(5, 46, 19, 50, 54))}" fill="url(#g)" stroke="{INK}" '
                f'stroke-width="2.5" stroke-linejoin="round"/>' + shine(40, 38, 7, 4))
        out[f"star-{i + 1:02d}"] = svg(body, radial("g", l, c))
    body = (f'<rect x="14" y="42" width="72" height="50" rx="3" fill="url(#g)" stroke="{INK}" stroke-width="2.5"/>'
            f'<rect x="10" y="30" width="80" height="16" rx="3" fill="#ef5350" stroke="{INK}" stroke-width="2.5"/>'
            f'<rect x="44" y="30" width="12" height="62" fill="#ffd54f" stroke="{INK}" stroke-width="2"/>'
            f'<path d="M50 30 C36 10 22 22 34 30 Z M50 30 C64 10 78 22 66 30 Z" fill="#ffd54f" '
            f'stroke="{INK}" stroke-width="2" stroke-linejoin="round"/>')
    out["gift"] = svg(body, linear("g", "#ef9a9a", "#e53935"))
    pieces = []
    palette = ["#e53935", "#1e88e5", "#43a047", "#fdd835", "#8e24aa", "#fb8c00"]
    for k in range(18):
        x = 12 + (k * 37) % 76
        y = 10 + (k * 53) % 80
        col = palette[k % len(palette)]
        if k % 3 == 0:
            pieces.append(f'<circle cx="{x}" cy="{y}" r="4" fill="{col}"/>')
        elif k % 3 == 1:
            pieces.append(f'<rect x="{x - 4}" y="{y - 2}" width="8" height="4" fill="{col}" '
                          f'transform="rotate({(k * 29) % 180} {x} {y})"/>')
        else:
            pieces.append(f'<path d="M{x - 5} {y} Q{x} {y - 6} {x + 5} {y}" fill="none" stroke="{col}" '
                          f'stroke-width="2.5" stroke-linecap="round"/>')
    out["confetti"] = svg("".join(pieces))
    body = (f'<path d="M50 8 L82 88 L18 88 Z" fill="url(#g)" stroke="{INK}" stroke-width="2.5" '
            f'stroke-linejoin="round"/><path d="M38 38 L62 38 M30 58 L70 58 M24 76 L76 76" stroke="#fff59d" '
            f'stroke-width="6"/><circle cx="50" cy="8" r="6" fill="#fdd835" stroke="{INK}" stroke-width="2"/>')
    out["party-hat"] = svg(body, linear("g", "#ab47bc", "#6a1b9a"))
    return out


# ---- weather ----

def sun(cx=50, cy=50, r=20, rays=12):
    parts = []
    for k in range(rays):
        a = math.radians(360 * k / rays)
        x1, y1 = cx + (r + 6) * math.cos(a), cy + (r + 6) * math.sin(a)
        x2, y2 = cx + (r + 18) * math.cos(a), cy + (r + 18) * math.sin(a)
        parts.append(f'<line x1="{num(x1)}" y1="{num(y1)}" x2="{num(x2)}" y2="{num(y2)}" stroke="#ffa000" '
                     f'stroke-width="5" stroke-linecap="round"/>')
    parts.append(f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="url(#sun)" stroke="{INK}" stroke-width="2.5"/>')
    return "".join(parts)


CLOUD = ("M22 70 C8 70 8 50 22 50 C22 36 40 30 48 40 C54 26 78 28 78 46 C92 46 94 70 78 70 Z")


def weather_stickers():
    out = {}
    sun_defs = radial("sun", "#fff59d", "#ffb300")
    cloud_defs = linear("cl", "#ffffff", "#cfd8dc")
    out["sun-01"] = svg(sun(), sun_defs)
    out["sun-02"] = svg(sun(50, 50, 26, 8)
                        + f'<circle cx="42" cy="46" r="3" fill="{INK}"/><circle cx="58" cy="46" r="3" fill="{INK}"/>'
                        f'<path d="M40 56 Q50 66 60 56" fill="none" stroke="{INK}" stroke-width="3" '
                        f'stroke-linecap="round"/>', sun_defs)
    out["cloud-01"] = svg(f'<path d="{CLOUD}" fill="url(#cl)" stroke="{INK}" stroke-width="2.5"/>', cloud_defs)
    out["cloud-sun"] = svg(f'<g transform="translate(14 -10) scale(0.8)">{sun()}</g>'
                           f'<path d="{CLOUD}" fill="url(#cl)" stroke="{INK}" stroke-width="2.5"/>',
                           sun_defs + cloud_defs)
    drops = "".join(f'<path d="M{x} {y} Q{x - 4} {y + 8} {x} {y + 10} Q{x + 4} {y + 8} {x} {y} Z" fill="#42a5f5" '
                    f'stroke="{INK}" stroke-width="1.5"/>' for x, y in ((30, 76), (48, 82), (66, 76)))
    out["cloud-rain"] = svg(f'<g transform="translate(0 -14)"><path d="{CLOUD}" fill="url(#cl)" stroke="{INK}" '
                            f'stroke-width="2.5"/></g>' + drops, cloud_defs)
    bolt = polygon([(52, 56), (40, 78), (50, 78), (44, 98), (64, 70), (54, 70), (60, 56)])
    out["cloud-storm"] = svg(f'<g transform="translate(0 -16)"><path d="{CLOUD}" fill="#90a4ae" stroke="{INK}" '
                             f'stroke-width="2.5"/></g><path d="{bolt}" fill="#ffd600" stroke="{INK}" '
                             f'stroke-width="2" stroke-linejoin="round"/>')
    arms = []
    for k in range(6):
        a = 60 * k
        arms.append(f'<g transform="rotate({a} 50 50)"><line x1="50" y1="50" x2="50" y2="10" stroke="#4fc3f7" '
                    f'stroke-width="5" stroke-linecap="round"/><path d="M40 22 L50 30 L60 22" fill="none" '
                    f'stroke="#4fc3f7" stroke-width="4" stroke-linecap="round"/></g>')
    out["snowflake"] = svg("".join(arms) + '<circle cx="50" cy="50" r="6" fill="#e1f5fe" stroke="#4fc3f7" '
                           'stroke-width="3"/>')
    out["moon"] = svg(f'<path d="M62 10 A40 40 0 1 0 90 70 A32 32 0 1 1 62 10 Z" fill="url(#m)" stroke="{INK}" '
                      f'stroke-width="2.5"/>' + shine(30, 40, 5, 9, 10), radial("m", "#fff9c4", "#fbc02d"))
    bands = ["#e53935", "#fb8c00", "#fdd835", "#43a047", "#1e88e5", "#8e24aa"]
    arcs = "".join(f'<path d="M{8 + 5 * i} 78 A{42 - 5 * i} {42 - 5 * i} 0 0 1 {92 - 5 * i} 78" fill="none" '
                   f'stroke="{c}" stroke-width="5.5"/>' for i, c in enumerate(bands))
    out["rainbow"] = svg(arcs + f'<g transform="translate(-14 34) scale(0.45)"><path d="{CLOUD}" fill="url(#cl)" '
                         f'stroke="{INK}" stroke-width="5"/></g><g transform="translate(60 34) scale(0.45)">'
                         f'<path d="{CLOUD}" fill="url(#cl)" stroke="{INK}" stroke-width="5"/></g>', cloud_defs)
    out["umbrella"] = svg(f'<path d="M10 50 A40 40 0 0 1 90 50 Q80 42 70 50 Q60 42 50 50 Q40 42 30 50 Q20 42 10 50 Z" '
                          f'fill="url(#u)" stroke="{INK}" stroke-width="2.5" stroke-linejoin="round"/>'
                          f'<path d="M50 50 L50 84 Q50 92 42 92 Q36 92 36 86" fill="none" stroke="{INK}" '
                          f'stroke-width="3.5" stroke-linecap="round"/>', linear("u", "#f06292", "#c2185b"))
    out["star-night"] = svg(f'<path d="{polygon(star_points(4, 40, 10))}" fill="#fff59d" stroke="#fbc02d" '
                            f'stroke-width="2"/><path d="{polygon(star_points(4, 14, 4, 80, 22))}" fill="#fff59d"/>'
                            f'<path d="{polygon(star_points(4, 10, 3, 20, 78))}" fill="#fff59d"/>')
    return out


# ---- faces ----

FACE_DEFS = radial("f", "#fff59d", "#fbc02d")


def face(features):
    return svg(f'<circle cx="50" cy="50" r="44" fill="url(#f)" stroke="{INK}" stroke-width="3"/>{features}',
               FACE_DEFS)


def eyes(kind):
    if kind == "dots":
        return f'<ellipse cx="36" cy="40" rx="5" ry="7" fill="{INK}"/><ellipse cx="64" cy="40" rx="5" ry="7" fill="{INK}"/>'
    if kind == "happy":
        return (f'<path d="M28 42 Q36 32 44 42 M56 42 Q64 32 72 42" fill="none" stroke="{INK}" stroke-width="3.5" '
                f'stroke-linecap="round"/>')
    if kind == "wink":
        return (f'<ellipse cx="36" cy="40" rx="5" ry="7" fill="{INK}"/><path d="M56 42 Q64 36 72 42" fill="none" '
                f'stroke="{INK}" stroke-width="3.5" stroke-linecap="round"/>')
    if kind == "hearts":
        return (f'<g transform="translate(24 28) scale(0.22)"><path d="{heart_path()}" fill="#e53935"/></g>'
                f'<g transform="translate(54 28) scale(0.22)"><path d="{heart_path()}" fill="#e53935"/></g>')
    if kind == "stars":
        return (f'<path d="{polygon(star_points(5, 10, 4, 36, 40))}" fill="#ff7043"/>'
                f'<path d="{polygon(star_points(5, 10, 4, 64, 40))}" fill="#ff7043"/>')
    if kind == "shades":
        return (f'<path d="M20 34 L80 34 L76 48 Q70 54 58 48 L54 38 L46 38 L42 48 Q30 54 24 48 Z" fill="{INK}"/>')
    return (f'<circle cx="36" cy="40" r="8" fill="#ffffff" stroke="{INK}" stroke-width="2"/><circle cx="36" cy="42" '
            f'r="4" fill="{INK}"/><circle cx="64" cy="40" r="8" fill="#ffffff" stroke="{INK}" stroke-width="2"/>'
            f'<circle cx="64" cy="42" r="4" fill="{INK}"/>')


def faces_stickers():
    smile = f'<path d="M30 60 Q50 80 70 60" fill="none" stroke="{INK}" stroke-width="3.5" stroke-linecap="round"/>'
    grin = (f'<path d="M28 58 Q50 90 72 58 Z" fill="#ffffff" stroke="{INK}" stroke-width="3" '
            f'stroke-linejoin="round"/><path d="M32 62 L68 62" stroke="{INK}" stroke-width="1.5"/>')
    sad = f'<path d="M32 72 Q50 56 68 72" fill="none" stroke="{INK}" stroke-width="3.5" stroke-linecap="round"/>'
    wow = f'<ellipse cx="50" cy="68" rx="8" ry="11" fill="{INK}"/>'
    tongue = (f'<path d="M32 60 Q50 74 68 60" fill="none" stroke="{INK}" stroke-width="3.5" stroke-linecap="round"/>'
              f'<path d="M44 66 Q44 80 52 80 Q60 80 58 66 Z" fill="#ef5350" stroke="{INK}" stroke-width="2"/>')
    flat = f'<path d="M34 66 L66 66" stroke="{INK}" stroke-width="3.5" stroke-linecap="round"/>'
    blush = '<ellipse cx="24" cy="56" rx="7" ry="4" fill="#ff8a80" fill-opacity="0.7"/>' \
            '<ellipse cx="76" cy="56" rx="7" ry="4" fill="#ff8a80" fill-opacity="0.7"/>'
    tear = f'<path d="M72 48 Q66 60 72 64 Q78 60 72 48 Z" fill="#4fc3f7" stroke="{INK}" stroke-width="1.5"/>'
    return {
        "face-smile": face(eyes("dots") + smile),
        "face-grin": face(eyes("happy") + grin),
        "face-wink": face(eyes("wink") + smile + blush),
        "face-love": face(eyes("hearts") + smile),
        "face-star": face(eyes("stars") + grin),
        "face-cool": face(eyes("shades") + smile),
        "face-wow": face(eyes("round") + wow),
        "face-sad": face(eyes("dots") + sad + tear),
        "face-tongue": face(eyes("happy") + tongue),
        "face-meh": face(eyes("dots") + flat),
        "face-shy": face(eyes("happy") + smile + blush),
        "face-laugh": face(eyes("happy") + grin + tear),
    }


# ---- badges ----

def badges_stickers():
    out = {}
    colours = [("#ef5350", "#b71c1c"), ("#42a5f5", "#0d47a1"), ("#66bb6a", "#1b5e20"), ("#ffca28", "#e65100")]
    for i, (a, b) in enumerate(colours):
        pts = star_points(12, 46, 38)
        body = (f'<path d="{polygon(pts)}" fill="url(#g)" stroke="{INK}" stroke-width="2.5" stroke-linejoin="round"/>'
                f'<circle cx="50" cy="50" r="28" fill="none" stroke="#ffffff" stroke-width="2.5" '
                f'stroke-dasharray="4 3"/><path d="{polygon(star_points(5, 14, 6))}" fill="#ffffff"/>')
        out[f"badge-{i + 1:02d}"] = svg(body, radial("g", a, b))
    for i, (a, b) in enumerate(colours[:3]):
        body = (f'<path d="M30 56 L18 96 L32 88 L40 100 L50 62 Z M70 56 L82 96 L68 88 L60 100 L50 62 Z" '
                f'fill="{b}" stroke="{INK}" stroke-width="2" stroke-linejoin="round"/>'
                f'<circle cx="50" cy="40" r="32" fill="url(#g)" stroke="{INK}" stroke-width="2.5"/>'
                f'<circle cx="50" cy="40" r="22" fill="none" stroke="#ffffff" stroke-width="2"/>'
                f'<path d="M40 40 L48 48 L62 32" fill="none" stroke="#ffffff" stroke-width="5" '
                f'stroke-linecap="round" stroke-linejoin="round"/>')
        out[f"medal-{i + 1:02d}"] = svg(body, radial("g", a, b))
    body = (f'<path d="M4 40 L16 40 L10 52 L16 64 L4 64 Z M96 40 L84 40 L90 52 L84 64 L96 64 Z" fill="#c62828" '
            f'stroke="{INK}" stroke-width="2" stroke-linejoin="round"/><rect x="14" y="34" width="72" height="26" '
            f'fill="url(#g)" stroke="{INK}" stroke-width="2.5"/>', linear("g", "#ef5350", "#c62828"))
    out["ribbon-01"] = svg(*body)
    body = (f'<path d="M4 40 L16 40 L10 52 L16 64 L4 64 Z M96 40 L84 40 L90 52 L84 64 L96 64 Z" fill="#1565c0" '
            f'stroke="{INK}" stroke-width="2" stroke-linejoin="round"/><rect x="14" y="34" width="72" height="26" '
            f'fill="url(#g)" stroke="{INK}" stroke-width="2.5"/>', linear("g", "#64b5f6", "#1565c0"))
    out["ribbon-02"] = svg(*body)
    out["bubble-01"] = svg(f'<path d="M14 16 H86 Q94 16 94 24 V62 Q94 70 86 70 H40 L22 88 L26 70 H14 Q6 70 6 62 '
                           f'V24 Q6 16 14 16 Z" fill="#ffffff" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>')
    out["bubble-02"] = svg(f'<ellipse cx="50" cy="42" rx="44" ry="32" fill="#ffffff" stroke="{INK}" stroke-width="3"/>'
                           f'<circle cx="24" cy="80" r="7" fill="#ffffff" stroke="{INK}" stroke-width="2.5"/>'
                           f'<circle cx="12" cy="94" r="4" fill="#ffffff" stroke="{INK}" stroke-width="2"/>')
    out["bubble-03"] = svg(f'<path d="{polygon(star_points(14, 47, 34))}" fill="#ffeb3b" stroke="{INK}" '
                           f'stroke-width="2.5" stroke-linejoin="round"/>')
    return out


# ---- icons and backgrounds ----

def icon(inner, top, bottom):
    defs = linear("bg", top, bottom)
    return svg(f'<rect x="2" y="2" width="96" height="96" rx="18" fill="url(#bg)"/>'
               f'<g transform="translate(18 18) scale(0.64)">{inner}</g>', defs, size=(128, 128))


def background(top, bottom, dots):
    defs = linear("bg", top, bottom)
    spots = []
    for k in range(40):
        x = (k * 97) % 424
        y = (k * 131) % 508
        r = 6 + (k * 7) % 18
        spots.append(f'<circle cx="{x}" cy="{y}" r="{r}" fill="{dots}" fill-opacity="0.35"/>')
    return svg(f'<rect width="424" height="508" fill="url(#bg)"/>' + "".join(spots), defs,
               box="0 0 424 508", size=(424, 508))


CATEGORIES = [
    # id, title, builder, prefixes, icon drawing, colours (icon top, bottom, background top, bottom, spots)
    ("love", "Love", love_stickers, "heart, hearts, love",
     f'<path d="{heart_path()}" fill="#ffffff"/>', ("#ff8fa3", "#d81b3c", "#fff0f3", "#ffd1dc", "#ff8fa3")),
    ("party", "Party", party_stickers, "balloon, star, gift",
     f'<ellipse cx="50" cy="40" rx="26" ry="32" fill="#ffffff"/><path d="M50 72 Q44 86 52 98" fill="none" '
     f'stroke="#ffffff" stroke-width="4"/>', ("#ffca28", "#f57c00", "#fffde7", "#ffe0b2", "#ffca28")),
    ("weather", "Weather", weather_stickers, "sun, cloud",
     f'<path d="{CLOUD}" fill="#ffffff"/>', ("#64b5f6", "#1565c0", "#e3f2fd", "#bbdefb", "#ffffff")),
    ("faces", "Faces", faces_stickers, "face-smile, face-grin",
     '<circle cx="50" cy="50" r="42" fill="#ffffff"/><circle cx="36" cy="40" r="6" fill="#7cb342"/>'
     '<circle cx="64" cy="40" r="6" fill="#7cb342"/><path d="M30 60 Q50 80 70 60" fill="none" stroke="#7cb342" '
     'stroke-width="6" stroke-linecap="round"/>', ("#9ccc65", "#558b2f", "#f1f8e9", "#dcedc8", "#aed581")),
    ("badges", "Badges", badges_stickers, "badge, medal, ribbon",
     f'<path d="{polygon(star_points(12, 46, 36))}" fill="#ffffff"/>',
     ("#ba68c8", "#6a1b9a", "#f3e5f5", "#e1bee7", "#ce93d8")),
]


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    if os.path.isdir(OUT):
        shutil.rmtree(OUT)
    ini = ["# The sticker picker's categories in their order: the folder of each, the name",
           "# prefixes that order its stickers, its icon and its background picture.", ""]
    for cid, title, build, prefixes, inner, colours in CATEGORIES:
        for name, text in build().items():
            write(os.path.join(OUT, cid, name + ".svg"), text)
        write(os.path.join(OUT, "icons", cid + ".svg"), icon(inner, colours[0], colours[1]))
        write(os.path.join(OUT, "backgrounds", cid + ".svg"), background(colours[2], colours[3], colours[4]))
        ini += [f"[{cid}]", f"title = {title}", f"folder = {cid}", f"prefix = {prefixes}",
                f"icon = icons/{cid}.svg", f"background = backgrounds/{cid}.svg", ""]
    write(os.path.join(OUT, "category.ini"), "\n".join(ini))


if __name__ == "__main__":
    main()
