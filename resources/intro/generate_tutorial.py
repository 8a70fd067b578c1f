#!/usr/bin/env python3
"""Writes the tutorial folder of the start screen: tutorial.json and the SVG
drawings under svg/ (rendered to PNG and "@2x" PNG at build time): the scenes of
each tutorial, drawn from our own windows in simple shapes, the shared pointer and
click marks, the thumbnails of the lists and the entry buttons of each theme.
Run it again after a change; its output is kept in the tree."""
import json
import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
SVG = os.path.join(HERE, "svg")

# The picture of an entry in design pixels (shown at three quarters).
W, H = 781, 304
FONT = "DejaVu Sans"

LIGHT = dict(window="#f2f2f2", panel="#e8e8e8", field="#ffffff", text="#222222", dim="#6e6e6e",
             border="#c4c4c4", accent="#2c7be5", title="#dcdcdc", list="#f9f9f9", sep="#eaeaea")
DARK = dict(window="#2b2b2b", panel="#242424", field="#1b1b1b", text="#e0e0e0", dim="#9a9a9a",
            border="#3c3c3c", accent="#4a90e2", title="#1a1a1a", list="#212121", sep="#2e2e2e")

# The module tabs the program builds; a tab that is not built is not drawn.
TABS = ["Viewer", "Editor", "Batch", "Combine"]


def write(rel, width, height, body):
    path = os.path.join(SVG, rel + ".svg")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
                f'viewBox="0 0 {width} {height}">\n{body}\n</svg>\n')


def text(x, y, s, size=11, fill="#222222", anchor="start", weight="normal"):
    return (f'<text x="{x}" y="{y}" font-family="{FONT}" font-size="{size}" fill="{fill}" '
            f'text-anchor="{anchor}" font-weight="{weight}">{s}</text>')


def rect(x, y, w, h, fill, rx=0, stroke=None, extra=""):
    s = f' stroke="{stroke}"' if stroke else ""
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{rx}" fill="{fill}"{s} {extra}/>'


def lines(x, y, widths, step, fill, h=4):
    return "".join(rect(x, y + i * step, w, h, fill, 2) for i, w in enumerate(widths))


def photo(x, y, w, h, hue):
    """A small landscape: sky, sun, two hills."""
    sky = [("#8ecae6", "#219ebc"), ("#ffb703", "#fb8500"), ("#cdb4db", "#8e7dbe"), ("#a8dadc", "#457b9d"),
           ("#f4a261", "#e76f51"), ("#b7e4c7", "#2d6a4f")][hue % 6]
    gid = f"sky{x}_{y}_{hue}"
    return (f'<defs><linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{sky[0]}"/><stop offset="1" stop-color="{sky[1]}"/>'
            f'</linearGradient></defs>'
            f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="url(#{gid})"/>'
            f'<circle cx="{x + w * 0.72}" cy="{y + h * 0.3}" r="{h * 0.12}" fill="#fff6d5" opacity="0.9"/>'
            f'<path d="M{x} {y + h} L{x} {y + h * 0.7} Q{x + w * 0.3} {y + h * 0.35} {x + w * 0.6} {y + h * 0.72} '
            f'L{x + w * 0.6} {y + h} Z" fill="#2a4d3a" opacity="0.85"/>'
            f'<path d="M{x + w * 0.35} {y + h} Q{x + w * 0.7} {y + h * 0.45} {x + w} {y + h * 0.62} '
            f'L{x + w} {y + h} Z" fill="#1d3a2b"/>')


def logo(x, y, fill):
    return (f'<g transform="translate({x} {y})"><circle cx="9" cy="9" r="7.6" fill="none" stroke="{fill}" '
            f'stroke-width="1.7"/><path transform="rotate(45 9 9)" fill="{fill}" '
            f'd="M9 3.6 L10.25 7.75 L14.4 9 L10.25 10.25 L9 14.4 L7.75 10.25 L3.6 9 L7.75 7.75 Z"/></g>')


def gear(x, y, fill):
    return (f'<g transform="translate({x} {y})"><circle cx="8" cy="8" r="5.2" fill="none" stroke="{fill}" '
            f'stroke-width="3" stroke-dasharray="2.2 1.6"/><circle cx="8" cy="8" r="3.6" fill="none" '
            f'stroke="{fill}" stroke-width="1.6"/></g>')


def window(c, selected, body):
    """Our main window: title bar, the tab row led by the logo button, the body."""
    out = rect(0, 0, W, H, c["window"])
    out += rect(0, 0, W, 24, c["title"])
    out += text(W / 2, 16, "Lumivandra X", 11, c["dim"], "middle")
    for i, col in enumerate(["#e06c5a", "#e0b44a", "#5ab26a"]):
        out += f'<circle cx="{W - 50 + i * 16}" cy="12" r="5" fill="{col}"/>'
    out += rect(0, 24, W, 30, c["panel"]) + rect(0, 53, W, 1, c["border"])
    x = 0
    tabs = [("", 44)] + [(t, 70) for t in TABS]
    for i, (name, w) in enumerate(tabs):
        tab_id = "intro" if i == 0 else name.lower()
        if tab_id == selected:
            out += rect(x, 24, w, 30, c["window"])
        if i == 0:
            out += logo(x + 13, 30, c["accent"] if selected == "intro" else c["dim"])
        else:
            out += text(x + w / 2, 44, name, 12, c["accent"] if tab_id == selected else c["text"], "middle")
        x += w
    out += gear(W - 28, 31, c["dim"])
    return out + body


def start_body(c, hover=-1):
    out = rect(0, 54, W, H - 54, c["list"])
    out += text(150, 80, "Getting Started", 11, c["dim"])
    out += rect(150, 86, 200, 2, c["sep"])
    for i in range(7):
        x, y = 150 + (i % 4) * 50, 94 + (i // 4) * 50
        out += rect(x + 2, y + 2, 44, 44, ["#3a86ff", "#8338ec", "#ff006e", "#fb5607", "#2a9d8f", "#e9c46a",
                                           "#6d597a"][i], 3)
        if i == hover:
            out += rect(x, y, 48, 48, "#48ccff", 3, extra='opacity="0.55"')
    for k in range(2):
        y = 72 + k * 116
        out += rect(372, y + 6, 14, 2, c["dim"]) + rect(394, y + 2, 120, 7, c["text"], 3)
        out += rect(372, y + 16, 380, 2, c["sep"])
        out += photo(372, y + 24, 380, 74, k + 1)
    return out


def viewer_body(c, selected_thumb=-1):
    out = rect(0, 54, 170, H - 54, c["panel"]) + rect(170, 54, 1, H - 54, c["border"])
    out += text(12, 76, "Pictures", 11, c["text"], weight="bold")
    for i, w in enumerate([90, 70, 110, 60, 84, 96]):
        y = 90 + i * 22
        out += rect(14, y, 12, 9, c["accent"] if i == 2 else c["dim"], 2, extra='opacity="0.8"')
        out += rect(32, y + 2, w, 5, c["text"] if i == 2 else c["dim"], 2)
    for i in range(12):
        x, y = 186 + (i % 6) * 96, 68 + (i // 6) * 112
        if i == selected_thumb:
            out += rect(x - 4, y - 4, 92, 92, c["accent"], 4, extra='opacity="0.35"')
        out += photo(x, y, 84, 64, i)
        out += rect(x + 10, y + 72, 64, 5, c["dim"], 2)
    return out


def editor_body(c):
    out = rect(0, 54, W - 180, H - 54, c["window"])
    out += photo(60, 70, W - 300, H - 90, 3)
    out += rect(W - 180, 54, 180, H - 54, c["panel"]) + rect(W - 180, 54, 1, H - 54, c["border"])
    for i, name in enumerate(["Exposure", "Contrast", "Vibrance", "Sharpen"]):
        y = 80 + i * 48
        out += text(W - 164, y, name, 11, c["text"])
        out += rect(W - 164, y + 12, 140, 3, c["border"], 1)
        out += f'<circle cx="{W - 164 + 40 + i * 22}" cy="{y + 13.5}" r="6" fill="{c["accent"]}"/>'
    return out


def button(x, y, w, label, c, pressed=False):
    return (rect(x, y, w, 22, c["accent"] if pressed else c["field"], 4, c["border"])
            + text(x + w / 2, y + 15, label, 11, "#ffffff" if pressed else c["text"], "middle"))


def radio(x, y, label, on, c):
    out = f'<circle cx="{x + 7}" cy="{y + 7}" r="6.5" fill="{c["field"]}" stroke="{c["border"]}"/>'
    if on:
        out += f'<circle cx="{x + 7}" cy="{y + 7}" r="3.5" fill="{c["accent"]}"/>'
    return out + text(x + 20, y + 11, label, 11, c["text"])


def preferences(c, startup=1, open_with=0, theme_pressed=False, language_pressed=False):
    """The preferences dialog over a dimmed window."""
    x, y, w, h = 200, 40, 390, 258
    out = rect(0, 0, W, H, "#000000", extra='opacity="0.25"')
    out += rect(x + 3, y + 4, w, h, "#000000", 6, extra='opacity="0.18"')
    out += rect(x, y, w, h, c["window"], 6, c["border"])
    out += text(x + w / 2, y + 18, "Preferences", 11, c["dim"], "middle")
    cx = x + 150
    out += text(cx - 10, y + 48, "Theme", 11, c["text"], "end") + button(cx, y + 33, 96, "Basic" if c is LIGHT else "Dark Gray", c, theme_pressed)
    out += rect(x + 14, y + 64, w - 28, 1, c["border"])
    out += text(cx - 10, y + 86, "Language (Date Format):", 11, c["text"], "end")
    out += button(cx, y + 71, 96, "English", c, language_pressed)
    out += rect(x + 14, y + 102, w - 28, 1, c["border"])
    out += text(cx - 10, y + 124, "At Start-up", 11, c["text"], "end")
    out += radio(cx, y + 113, "Open the start screen", startup == 0, c)
    out += radio(cx, y + 133, "Open the tab last used", startup == 1, c)
    out += rect(x + 14, y + 156, w - 28, 1, c["border"])
    out += text(cx - 10, y + 178, "Files Opened from", 11, c["text"], "end")
    out += text(cx - 10, y + 192, "Other Programs:", 11, c["text"], "end")
    for i, label in enumerate(["Open in the viewer (Loupe View)", "Open in the viewer (Full Screen)",
                               "Open in the editor"]):
        out += radio(cx, y + 167 + i * 20, label, open_with == i, c)
    out += rect(x + 14, y + 230, w - 28, 1, c["border"])
    out += button(x + w - 86, y + 234 - 2, 72, "Close", c)
    return out


def theme_dialog(c, chosen):
    x, y, w, h = 210, 56, 360, 200
    out = rect(x + 3, y + 4, w, h, "#000000", 6, extra='opacity="0.2"')
    out += rect(x, y, w, h, c["window"], 6, c["border"])
    out += text(x + w / 2, y + 18, "Theme", 11, c["dim"], "middle")
    for i, (name, pal) in enumerate([("Basic", LIGHT), ("Dark Gray", DARK)]):
        px = x + 24 + i * 170
        if i == chosen:
            out += rect(px - 5, y + 35, 150, 110, c["accent"], 6)
        out += rect(px, y + 40, 140, 100, pal["window"], 3, pal["border"])
        out += rect(px, y + 40, 140, 14, pal["panel"], 3)
        out += photo(px + 40, y + 62, 90, 66, 2 + i)
        out += rect(px + 8, y + 62, 24, 66, pal["panel"])
        out += text(px + 70, y + 166, name, 12, c["text"], "middle")
    return out


def language_dialog(c, chosen):
    x, y, w, h = 230, 46, 320, 226
    out = rect(x + 3, y + 4, w, h, "#000000", 6, extra='opacity="0.2"')
    out += rect(x, y, w, h, c["window"], 6, c["border"])
    out += text(x + w / 2, y + 18, "Language", 11, c["dim"], "middle")
    out += rect(x + 16, y + 30, 140, 150, c["field"], 3, c["border"])
    for i, name in enumerate(["Automatic", "English", "Deutsch", "Español", "Français", "Italiano", "日本語"]):
        ly = y + 34 + i * 20
        if i == chosen:
            out += rect(x + 18, ly, 136, 19, c["accent"])
        out += text(x + 26, ly + 14, name, 11, "#ffffff" if i == chosen else c["text"])
    out += text(x + 172, y + 44, "Date Format", 11, c["text"])
    formats = ["2024-05-17 14:30", "17.05.2024 14:30", "05/17/2024 2:30 PM"]
    for i, f in enumerate(formats):
        out += radio(x + 172, y + 56 + i * 22, f, i == (1 if chosen == 2 else 0), c)
    out += button(x + w - 88, y + h - 34, 72, "OK", c)
    return out


def keycap(x, y, label):
    w = max(34, 12 + 9 * len(label))
    fill, ink = "#ffffff", "#333333"
    return (rect(x, y + 3, w, 34, "#9aa5b1", 6) + rect(x, y, w, 34, fill, 6, "#9aa5b1")
            + text(x + w / 2, y + 23, label, 14, ink, "middle", "bold")), w


def shortcut(parts, caption):
    """A row of keycaps and what they do, over a dark stage (the entry's label text
    stands at its top-left corner)."""
    out = rect(0, 0, W, H, "#27313c")
    x = 60
    for i, p in enumerate(parts):
        cap, w = keycap(x, 112, p)
        out += cap
        x += w
        if i < len(parts) - 1:
            out += text(x + 14, 136, "+", 18, "#9fb0c0", "middle")
            x += 28
    out += text(x + 40, 136, "→  " + caption, 18, "#e8eef4")
    return out


# ------------------------------------------------------------------ shared marks

def write_marks():
    # The pointer: tip at (1, 1).
    write("common/pointer", 16, 24,
          '<path d="M1 1 L1 19 L5.5 14.8 L8.6 22 L11.6 20.7 L8.6 13.7 L14.6 13.7 Z" fill="#ffffff" '
          'stroke="#111111" stroke-width="1.3" stroke-linejoin="round"/>')
    # A click: rings drawn centred on the spot.
    write("common/click", 40, 40,
          '<circle cx="20" cy="20" r="17" fill="#2c7be5" opacity="0.18"/>'
          '<circle cx="20" cy="20" r="17" fill="none" stroke="#2c7be5" stroke-width="2.5" opacity="0.8"/>'
          '<circle cx="20" cy="20" r="8" fill="none" stroke="#2c7be5" stroke-width="2" opacity="0.6"/>')


def write_buttons():
    for theme, c in (("basic", LIGHT), ("darkgray", DARK)):
        ring = {"nor": c["dim"], "hov": c["accent"], "pre": "#1f63c0" if theme == "basic" else "#2f6fb8"}
        for state, col in ring.items():
            fill = "none" if state == "nor" else col
            tri = col if state == "nor" else "#ffffff"
            write(f"{theme}/tutorial_screencast_{state}", 28, 28,
                  f'<circle cx="14" cy="14" r="12" fill="{fill}" stroke="{col}" stroke-width="2"/>'
                  f'<path d="M11 8.5 L19.5 14 L11 19.5 Z" fill="{tri}"/>')
        # Where the tutorial's feature lives: a pin, then a line that leads to the captions.
        dim = c["dim"]
        write(f"{theme}/tutorial_location", 92, 24,
              f'<path d="M9 2 C4.6 2 2 5.2 2 8.7 C2 13.6 9 22 9 22 C9 22 16 13.6 16 8.7 C16 5.2 13.4 2 9 2 Z" '
              f'fill="{dim}"/><circle cx="9" cy="8.6" r="2.8" fill="{c["list"]}"/>'
              f'<path d="M24 12 L84 12" stroke="{dim}" stroke-width="1.5" stroke-dasharray="3 3"/>'
              f'<path d="M82 8 L88 12 L82 16" fill="none" stroke="{dim}" stroke-width="1.5"/>')


def write_thumb(name, hue, glyph):
    colours = {"tabrow": ("#3a86ff", "#1d4ed8"), "startscreen": ("#8338ec", "#5b21b6"),
               "theme": ("#ff006e", "#9d174d"), "language": ("#fb5607", "#b43e04"),
               "starttab": ("#2a9d8f", "#1b6b61"), "openedfiles": ("#e9a23b", "#a86a12"),
               "shortcuts": ("#6d597a", "#463a50")}
    a, b = colours[hue]
    body = (f'<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="{a}"/>'
            f'<stop offset="1" stop-color="{b}"/></linearGradient></defs>'
            f'<rect width="120" height="120" rx="6" fill="url(#g)"/>'
            f'<g fill="none" stroke="#ffffff" stroke-opacity="0.3" stroke-width="6" stroke-linecap="round" '
            f'stroke-linejoin="round">{glyph}</g>')
    write("thumb/" + name, 120, 120, body)


# --------------------------------------------------------------------- tutorials

def pointer(x, y):
    return {"name": "common/pointer", "load": True, "pos": [x, y]}


def click(x, y):
    return {"name": "common/click", "load": True, "pos": [x, y]}


def entry(title, location, location_name, helpid, frames, defines=None, kind=None):
    d = {"name": title, "location": location, "locationname": location_name, "helpid": helpid,
         "frames": frames}
    if defines:
        d["defines"] = defines
    if kind:
        d["type"] = kind
    return d


def main():
    if os.path.isdir(SVG):
        shutil.rmtree(SVG)
    write_marks()
    write_buttons()

    entries = {}
    rows = []

    # The tab row and the start screen's logo button.
    write("scene/tabrow_start", W, H, window(LIGHT, "intro", start_body(LIGHT)))
    write("scene/tabrow_viewer", W, H, window(LIGHT, "viewer", viewer_body(LIGHT)))
    write("scene/tabrow_editor", W, H, window(LIGHT, "editor", editor_body(LIGHT)))
    entries["Tab Row"] = entry(
        "The tab row", "$tutorial/location.tabrow$", "$tutorial/locationname.tabrow$", "tabs",
        [{"images": [{"name": "scene/tabrow_start"}, pointer(70, 48)], "timerWait": 2, "transition": "none"},
         {"images": [{"name": "scene/tabrow_start"}, pointer(78, 39)], "spots": click(79, 39),
          "transition": "swipeleft", "timerWait": 1},
         {"images": [{"name": "scene/tabrow_viewer"}, pointer(148, 39)], "spots": click(149, 39),
          "transition": "swipeleft", "timerWait": 2},
         {"images": [{"name": "scene/tabrow_editor"}, pointer(300, 160)], "timerWait": 3}])
    rows.append(["Tab Row", "thumb/tabrow"])
    write_thumb("tabrow", "tabrow",
                '<path d="M14 40 H106 M14 40 V30 H46 V40 M50 40 V30 H78 V40"/><rect x="14" y="52" width="92" '
                'height="50" rx="4"/>')

    # The start screen.
    write("scene/start_hover", W, H, window(LIGHT, "intro", start_body(LIGHT, hover=2)))
    entries["Start Screen"] = entry(
        "The start screen", "$tutorial/location.startscreen$", "$tutorial/locationname.startscreen$",
        "startscreen",
        [{"images": [{"name": "scene/tabrow_viewer"}, pointer(24, 46)], "timerWait": 2},
         {"images": [{"name": "scene/tabrow_viewer"}, pointer(20, 40)], "spots": click(22, 39),
          "timerWait": 1},
         {"images": [{"name": "scene/tabrow_start"}, pointer(260, 150)], "timerWait": 2},
         {"images": [{"name": "scene/start_hover"}, pointer(262, 118)], "timerWait": 3,
          "transition": "none"}])
    rows.append(["Start Screen", "thumb/startscreen"])
    write_thumb("startscreen", "startscreen",
                '<rect x="16" y="24" width="30" height="30" rx="3"/><rect x="16" y="62" width="30" height="30" '
                'rx="3"/><path d="M60 30 H104 M60 46 H96 M60 70 H104 M60 86 H90"/>')

    # Preferences: the theme.
    write("scene/prefs_viewer", W, H, window(LIGHT, "viewer", viewer_body(LIGHT)) + preferences(LIGHT))
    write("scene/prefs_theme", W, H, window(LIGHT, "viewer", viewer_body(LIGHT)) + preferences(LIGHT)
          + theme_dialog(LIGHT, 0))
    write("scene/prefs_theme_dark", W, H, window(LIGHT, "viewer", viewer_body(LIGHT)) + preferences(LIGHT)
          + theme_dialog(LIGHT, 1))
    write("scene/viewer_dark", W, H, window(DARK, "viewer", viewer_body(DARK, 3)))
    entries["Theme"] = entry(
        "Light or dark", "$tutorial/location.preferences$", "$tutorial/locationname.theme$", "theme",
        [{"images": [{"name": "scene/tabrow_viewer"}, pointer(756, 44)], "spots": click(760, 39), "timerWait": 1},
         {"images": [{"name": "scene/prefs_viewer"}, pointer(396, 82)], "spots": click(398, 84),
          "timerWait": 2},
         {"images": "scene/prefs_theme", "timerWait": 1, "transition": "none"},
         {"images": [{"name": "scene/prefs_theme_dark"}, pointer(470, 160)], "spots": click(472, 150),
          "timerWait": 2, "transition": "swipeleft", "timerTransition": 1.5},
         {"images": "scene/viewer_dark", "timerWait": 3}])
    rows.append(["Theme", "thumb/theme"])
    write_thumb("theme", "theme",
                '<circle cx="60" cy="60" r="34"/><path d="M60 26 A34 34 0 0 0 60 94 Z" fill="#ffffff" '
                'fill-opacity="0.3"/>')

    # Preferences: language and date format.
    write("scene/language_en", W, H, window(LIGHT, "viewer", viewer_body(LIGHT)) + preferences(LIGHT)
          + language_dialog(LIGHT, 1))
    write("scene/language_de", W, H, window(LIGHT, "viewer", viewer_body(LIGHT)) + preferences(LIGHT)
          + language_dialog(LIGHT, 2))
    entries["Language"] = entry(
        "Language and date format", "$tutorial/location.preferences$", "$tutorial/locationname.language$",
        "language",
        [{"images": [{"name": "scene/prefs_viewer"}, pointer(396, 120)], "spots": click(398, 122),
          "timerWait": 2},
         {"images": [{"name": "scene/language_en"}, pointer(290, 130)], "timerWait": 1},
         {"images": [{"name": "scene/language_de"}, pointer(290, 126)], "spots": click(292, 124),
          "timerWait": 3}])
    rows.append(["Language", "thumb/language"])
    write_thumb("language", "language",
                '<circle cx="60" cy="60" r="34"/><ellipse cx="60" cy="60" rx="14" ry="34"/>'
                '<path d="M26 60 H94"/>')

    # Preferences: the tab at start-up.
    write("scene/prefs_start0", W, H, window(LIGHT, "viewer", viewer_body(LIGHT)) + preferences(LIGHT, startup=0))
    entries["Start Tab"] = entry(
        "What opens at start-up", "$tutorial/location.preferences$", "$tutorial/locationname.starttab$",
        "starttab",
        [{"images": [{"name": "scene/prefs_viewer"}, pointer(362, 158)], "timerWait": 2,
          "transition": "none"},
         {"images": [{"name": "scene/prefs_start0"}, pointer(358, 160)], "spots": click(357, 160),
          "timerWait": 3}])
    rows.append(["Start Tab", "thumb/starttab"])
    write_thumb("starttab", "starttab",
                '<path d="M30 30 H90 V90 H30 Z"/><path d="M52 46 L74 60 L52 74 Z"/>')

    # Preferences: where files handed over by other programs open.
    write("scene/prefs_open1", W, H, window(LIGHT, "viewer", viewer_body(LIGHT)) + preferences(LIGHT, open_with=1))
    write("scene/prefs_open2", W, H, window(LIGHT, "viewer", viewer_body(LIGHT)) + preferences(LIGHT, open_with=2))
    entries["Opened Files"] = entry(
        "Where opened files go", "$tutorial/location.preferences$", "$tutorial/locationname.openedfiles$",
        "openfiles",
        [{"images": [{"name": "scene/prefs_viewer"}, pointer(362, 232)], "timerWait": 2,
          "transition": "none"},
         {"images": [{"name": "scene/prefs_open1"}, pointer(358, 233)], "spots": click(357, 232),
          "timerWait": 2, "transition": "none"},
         {"images": [{"name": "scene/prefs_open2"}, pointer(358, 253)], "spots": click(357, 252),
          "timerWait": 2},
         {"images": [{"name": "scene/tabrow_editor"}], "timerWait": 3}])
    rows.append(["Opened Files", "thumb/openedfiles"])
    write_thumb("openedfiles", "openedfiles",
                '<path d="M34 22 H70 L86 38 V98 H34 Z M70 22 V38 H86"/><path d="M46 70 H74 M62 58 L74 70 L62 82"/>')

    # Keyboard shortcuts of the window.
    write("scene/keys_viewer", W, H, shortcut(["Ctrl", "Alt", "1"], "Viewer"))
    write("scene/keys_editor", W, H, shortcut(["Ctrl", "Alt", "2"], "Editor"))
    write("scene/keys_minimize", W, H, shortcut(["Ctrl", "M"], "Minimize"))
    write("scene/keys_quit", W, H, shortcut(["Ctrl", "Q"], "Quit"))
    entries["Shortcuts"] = entry(
        "Keyboard shortcuts", "", "$tutorial/locationname.shortcuts$", "shortcuts",
        [{"images": "scene/keys_viewer", "timerWait": 2, "transition": "swipeleft"},
         {"images": "scene/keys_editor", "timerWait": 2, "transition": "swipeleft"},
         {"images": "scene/keys_minimize", "timerWait": 2, "transition": "swipeleft"},
         {"images": "scene/keys_quit", "timerWait": 2}],
        kind="label")
    rows.append(["Shortcuts", "thumb/shortcuts"])
    write_thumb("shortcuts", "shortcuts",
                '<rect x="18" y="42" width="36" height="36" rx="6"/><rect x="66" y="42" width="36" height="36" '
                'rx="6"/>')

    tutorial = {"display": [{"name": "start", "label": "$tutorial/group.start$", "list": rows}],
                "list": entries}
    with open(os.path.join(HERE, "tutorial.json"), "w", encoding="utf-8") as f:
        json.dump(tutorial, f, indent=1, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    main()
