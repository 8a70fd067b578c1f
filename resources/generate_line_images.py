#!/usr/bin/env python3
"""Writes the pictures of the line style boxes: the segment types ("line_*") and the
arrow heads ("arrow_*") as SVG under svg/themes/<theme>/ (rendered to PNG at build
time), one set per theme in that theme's ink, and the tile that the canvas views
show behind the image when their background pattern is on ("canvas_pattern").
Every picture is drawn here from simple shapes; run it again after a change."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
THEMES = {
    # theme: (line ink, tile colours)
    "basic": ("#3c3c3c", ("#ffffff", "#e4e4e4")),
    "darkgray": ("#dcdcdc", ("#4a4a4a", "#3c3c3c")),
}
W, H = 48, 16
MID = H / 2


def svg(width, height, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">\n{body}</svg>\n')


def stroke(d, ink, width=1.6):
    return (f'  <path d="{d}" fill="none" stroke="{ink}" stroke-width="{width}" '
            f'stroke-linecap="round" stroke-linejoin="round"/>\n')


def segments(ink):
    dot = lambda x, y: f'  <circle cx="{x}" cy="{y}" r="1.8" fill="{ink}"/>\n'
    return {
        "segment1": stroke(f"M4 {MID} H44", ink) + dot(4, MID) + dot(44, MID),
        "segment2_curve": stroke("M4 13 Q24 -3 44 13", ink) + dot(4, 13) + dot(44, 13),
        "segment3_curve": stroke("M4 12 C14 -2 34 18 44 4", ink) + dot(4, 12) + dot(44, 4),
        "segment2": stroke("M4 13 L24 3 L44 13", ink) + dot(4, 13) + dot(24, 3) + dot(44, 13),
        "segment3": stroke("M4 13 L17 3 L31 13 L44 3", ink) + dot(4, 13) + dot(17, 3) + dot(31, 13) + dot(44, 3),
    }


def head(kind, big, ink):
    """The head at the right end of a line ending at x = 42; returns (body, line end)."""
    s = 1.45 if big else 1.0
    tip = 43
    if kind == "stealth":
        back, half, notch = 10 * s, 5 * s, 6.5 * s
        d = f"M{tip} {MID} L{tip - back} {MID - half} L{tip - notch} {MID} L{tip - back} {MID + half} Z"
        return f'  <path d="{d}" fill="{ink}"/>\n', tip - notch
    if kind == "angle60":
        back, half = 7 * s, 4 * s
        d = f"M{tip - back} {MID - half} L{tip} {MID} L{tip - back} {MID + half}"
        return stroke(d, ink), tip
    if kind == "triangle60":
        back, half = 8.5 * s, 4.9 * s
        d = f"M{tip} {MID} L{tip - back} {MID - half} L{tip - back} {MID + half} Z"
        return f'  <path d="{d}" fill="{ink}"/>\n', tip - back
    if kind == "triangle60_open":
        back, half = 8.5 * s, 4.9 * s
        d = f"M{tip} {MID} L{tip - back} {MID - half} L{tip - back} {MID + half} Z"
        return stroke(d, ink, 1.3), tip - back
    if kind in ("square", "square_open"):
        side = 6 * s
        x = tip - side
        rect = f'x="{x:.2f}" y="{MID - side / 2:.2f}" width="{side:.2f}" height="{side:.2f}"'
        if kind == "square":
            return f'  <rect {rect} fill="{ink}"/>\n', x
        return f'  <rect {rect} fill="none" stroke="{ink}" stroke-width="1.3"/>\n', x
    if kind in ("diamond", "diamond_open"):
        half = 4 * s
        d = f"M{tip} {MID} L{tip - half} {MID - half} L{tip - 2 * half} {MID} L{tip - half} {MID + half} Z"
        if kind == "diamond":
            return f'  <path d="{d}" fill="{ink}"/>\n', tip - 2 * half
        return stroke(d, ink, 1.3), tip - 2 * half
    if kind in ("o", "o_open"):
        r = 3 * s
        circle = f'cx="{tip - r:.2f}" cy="{MID}" r="{r:.2f}"'
        if kind == "o":
            return f'  <circle {circle} fill="{ink}"/>\n', tip - 2 * r
        return f'  <circle {circle} fill="none" stroke="{ink}" stroke-width="1.3"/>\n', tip - 2 * r
    raise ValueError(kind)


ARROWS = ["stealth", "stealth_big", "angle60", "angle60_big", "triangle60", "triangle60_big",
          "triangle60_open_big", "square", "square_big", "square_open_big", "diamond", "diamond_big",
          "diamond_open_big", "o", "o_big", "o_open_big"]


def arrow(name, ink):
    big = name.endswith("_big")
    kind = name[:-4] if big else name
    body, end = head(kind, big, ink)
    return stroke(f"M5 {MID} H{end:.2f}", ink) + body


def main():
    for theme, (ink, (light, dark)) in THEMES.items():
        folder = os.path.join(HERE, "svg", "themes", theme)
        os.makedirs(folder, exist_ok=True)
        for name, body in segments(ink).items():
            with open(os.path.join(folder, f"line_{name}.svg"), "w") as f:
                f.write(svg(W, H, body))
        for name in ARROWS:
            with open(os.path.join(folder, f"arrow_{name}.svg"), "w") as f:
                f.write(svg(W, H, arrow(name, ink)))
        tile = (f'  <rect width="16" height="16" fill="{light}"/>\n'
                f'  <rect width="8" height="8" fill="{dark}"/>\n'
                f'  <rect x="8" y="8" width="8" height="8" fill="{dark}"/>\n')
        with open(os.path.join(folder, "canvas_pattern.svg"), "w") as f:
            f.write(svg(16, 16, tile))


if __name__ == "__main__":
    main()
