#!/usr/bin/env python3
"""Writes the pictures of the thumbnail cells as SVG under svg/themes/<theme>/
(rendered to PNG at build time), one set per theme: the placeholders of files
without a usable thumbnail ("viewer_file_*", 256 x 256, drawn at the middle of the
canvas so that they sit small in a cell), the corner badges of animated GIFs,
videos, audio files and GPS positions ("viewer_play_*", "viewer_gps_nor"), the
rating stars (lit and unlit, for the cells, the rating filter and the information
pane), the pick and reject flags, and the lit and unlit dot that marks a changed
metadata field. Every picture is drawn here from simple
shapes; run it again after a change."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
THEMES = {
    # theme: card fill, card edge, glyph, accent of the broken pictures,
    #        badge disc, badge glyph, star, picked, rejected, changed field
    "basic": dict(card="#ececec", edge="#a8a8a8", glyph="#8c8c8c", broken="#c25450",
                  disc="#000000", discalpha="0.55", mark="#ffffff", star="#f2b01e",
                  picked="#3a9a4a", rejected="#d0453c", flagmark="#ffffff", unlit="#9a9a9a",
                  modified="#2f7fd6"),
    "darkgray": dict(card="#4c4c4c", edge="#7c7c7c", glyph="#b0b0b0", broken="#e07a74",
                     disc="#000000", discalpha="0.62", mark="#f4f4f4", star="#f5c040",
                     picked="#4fbf62", rejected="#ec6157", flagmark="#1e1e1e", unlit="#8a8a8a",
                     modified="#5aa2ec"),
}


def svg(size, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
            f'viewBox="0 0 {size} {size}">\n{body}</svg>\n')


def fill(d, color, extra=""):
    return f'  <path d="{d}" fill="{color}"{extra}/>\n'


def stroke(d, color, width, extra=""):
    return (f'  <path d="{d}" fill="none" stroke="{color}" stroke-width="{width}" '
            f'stroke-linecap="round" stroke-linejoin="round"{extra}/>\n')


# ---------------------------------------------------------------- placeholders
# A card of 120 x 100 at the middle of a 256 x 256 canvas holds one glyph.
CARD = "M74 86 H182 A6 6 0 0 1 188 92 V164 A6 6 0 0 1 182 170 H74 A6 6 0 0 1 68 164 V92 A6 6 0 0 1 74 86 Z"


def card(c):
    return fill(CARD, c["card"]) + stroke(CARD, c["edge"], 3)


def photo_glyph(c):
    return (fill("M82 156 L112 118 L132 140 L146 126 L174 156 Z", c["glyph"]) +
            f'  <circle cx="156" cy="108" r="9" fill="{c["glyph"]}"/>\n')


def film_glyph(c):
    holes = ""
    for x in range(80, 180, 16):
        holes += fill(f"M{x} 94 h8 v7 h-8 Z", c["glyph"]) + fill(f"M{x} 155 h8 v7 h-8 Z", c["glyph"])
    return holes + stroke("M68 108 H188 M68 148 H188", c["edge"], 3)


def note_glyph(c, cx=128, cy=128, scale=1.0):
    s = scale
    return (f'  <ellipse cx="{cx - 12 * s}" cy="{cy + 18 * s}" rx="{10 * s}" ry="{8 * s}" fill="{c["glyph"]}"/>\n' +
            fill(f"M{cx - 3 * s} {cy + 18 * s} V{cy - 22 * s} L{cx + 20 * s} {cy - 14 * s} V{cy - 6 * s} "
                 f"L{cx + 3 * s} {cy - 12 * s} V{cy + 18 * s} Z", c["glyph"]))


def crack(c):
    return stroke("M118 82 L132 104 L116 124 L136 146 L122 174", c["broken"], 6)


def dots(c, y=128):
    return "".join(f'  <circle cx="{x}" cy="{y}" r="7" fill="{c["glyph"]}"/>\n' for x in (104, 128, 152))


def placeholders(c):
    layers = (fill("M96 104 H164 V152 H96 Z", c["card"]) + stroke("M96 104 H164 V152 H96 Z", c["glyph"], 4) +
              stroke("M106 94 H174 V142", c["glyph"], 4) + stroke("M116 84 H184 V132", c["glyph"], 4))
    return {
        "viewer_file_img_broken": card(c) + photo_glyph(c) + crack(c),
        # A picture too large to preview: the photo with arrows out of two corners.
        "viewer_file_img_large": card(c) + photo_glyph(c) + stroke(
            "M88 116 V98 H106 M88 98 L104 114 M168 140 V158 H150 M168 158 L152 142", c["broken"], 5),
        "viewer_file_psd_loading": layers + dots(c, 180),
        "viewer_file_mov_broken": card(c) + film_glyph(c) + crack(c),
        "viewer_file_mov_loading": card(c) + film_glyph(c) + dots(c),
        "viewer_file_mov_audio": card(c) + film_glyph(c) + note_glyph(c, 130, 126, 0.75),
        "viewer_file_audio_broken": (f'  <circle cx="128" cy="128" r="46" fill="{c["card"]}" stroke="{c["edge"]}" '
                                     f'stroke-width="3"/>\n' + note_glyph(c) +
                                     stroke("M96 160 L160 96", c["broken"], 6)),
        "viewer_file_audio": (f'  <circle cx="128" cy="128" r="46" fill="{c["card"]}" stroke="{c["edge"]}" '
                              f'stroke-width="3"/>\n' + note_glyph(c)),
    }


# ---------------------------------------------------------------- badges and marks

def disc(c):
    return f'  <circle cx="12" cy="12" r="11" fill="{c["disc"]}" fill-opacity="{c["discalpha"]}"/>\n'


def badges(c):
    play = fill("M9.5 7 L17.5 12 L9.5 17 Z", c["mark"])
    return {
        # An animated picture: play inside a looping arrow.
        "viewer_play_gif_nor": (disc(c) + fill("M10.5 9 L15.5 12 L10.5 15 Z", c["mark"]) +
                                stroke("M17.6 8.2 A7 7 0 1 0 18.6 14.2", c["mark"], 1.4) +
                                fill("M19.6 6.2 L18.6 10.2 L15.4 8.2 Z", c["mark"])),
        "viewer_play_nor": disc(c) + play,
        "viewer_play_audio_nor": (disc(c) + fill("M6 10 H9 L13 6.5 V17.5 L9 14 H6 Z", c["mark"]) +
                                  stroke("M15.5 9.5 A3.5 3.5 0 0 1 15.5 14.5 M17.5 7.5 A6.3 6.3 0 0 1 17.5 16.5",
                                         c["mark"], 1.3)),
        "viewer_gps_nor": (disc(c) + fill("M12 5 A5 5 0 0 1 17 10 C17 13.5 12 19 12 19 C12 19 7 13.5 7 10 "
                                          "A5 5 0 0 1 12 5 Z", c["mark"]) +
                           f'  <circle cx="12" cy="10" r="2" fill="{c["disc"]}" fill-opacity="0.8"/>\n'),
    }


def marks(c):
    star = ("M8 1.2 L9.9 5.6 L14.6 6 L11 9.1 L12.1 13.8 L8 11.3 L3.9 13.8 L5 9.1 L1.4 6 L6.1 5.6 Z")
    small_star = ("M8 2.4 L9.6 6.1 L13.5 6.4 L10.5 9 L11.4 12.9 L8 10.8 L4.6 12.9 L5.5 9 L2.5 6.4 L6.4 6.1 Z")
    return {
        "common_metadata_rating_sel": fill(star, c["star"], ' stroke="#000000" stroke-opacity="0.35" stroke-width="0.6"'),
        # An unlit star: the outline alone.
        "common_metadata_rating_nor": stroke(star, c["unlit"], 1.1),
        # The information pane's stars, a little smaller inside the same square.
        "viewer_metadata_rating_sel": fill(small_star, c["star"]),
        "viewer_metadata_rating_nor": stroke(small_star, c["unlit"], 1.0),
        # A metadata field that will be changed: a lit dot; unchanged: a faint ring.
        "common_metadata_modified_sel": (f'  <circle cx="8" cy="8" r="4.5" fill="{c["modified"]}"/>\n'),
        "common_metadata_modified_nor": (f'  <circle cx="8" cy="8" r="4" fill="none" stroke="{c["unlit"]}" '
                                         f'stroke-width="1" stroke-opacity="0.6"/>\n'),
        "viewer_flag_state_picked": (f'  <circle cx="8" cy="8" r="7.2" fill="{c["picked"]}"/>\n' +
                                     stroke("M4.6 8.3 L7 10.6 L11.6 5.6", c["flagmark"], 1.8)),
        "viewer_flag_state_rejected": (f'  <circle cx="8" cy="8" r="7.2" fill="{c["rejected"]}"/>\n' +
                                       stroke("M5.3 5.3 L10.7 10.7 M10.7 5.3 L5.3 10.7", c["flagmark"], 1.8)),
    }


def main():
    for theme, colors in THEMES.items():
        out = os.path.join(HERE, "svg", "themes", theme)
        os.makedirs(out, exist_ok=True)
        pictures = [(256, placeholders(colors)), (24, badges(colors)), (16, marks(colors))]
        for size, table in pictures:
            for name, body in table.items():
                with open(os.path.join(out, name + ".svg"), "w") as f:
                    f.write(svg(size, body))


if __name__ == "__main__":
    main()
