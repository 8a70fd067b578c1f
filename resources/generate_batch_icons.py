#!/usr/bin/env python3
"""Writes the glyphs of the batch editor's recipe panel (the on/off switch, the four
crop margins, the close cross, the check of a changed group and the clipboard of the
object kinds) as 16 x 16 SVG files into svg/themes/basic/<name>_ico.svg, black on
transparent like every glyph that the icon buttons tint per state; and the two
squares under a picture in the lists of inserted things (its frame and the ground
inside it) as batch_insert_bgborder_nor.svg and batch_insert_bg_nor.svg.

Run from anywhere: python3 resources/generate_batch_icons.py
"""
import os

from generate_editor_icons import HERE, circle, rect, s, write_glyphs


def margin(side):
    """A picture with one side's margin shaded and an arrow into it."""
    body = rect(2.5, 2.5, 11, 11, sw=1.0)
    band = {'left': (2.5, 2.5, 3.5, 11), 'top': (2.5, 2.5, 11, 3.5),
            'right': (10, 2.5, 3.5, 11), 'bottom': (2.5, 10, 11, 3.5)}[side]
    arrow = {'left': 'M11 8 H7.5 M9 6.5 L7.5 8 L9 9.5', 'top': 'M8 11 V7.5 M6.5 9 L8 7.5 L9.5 9',
             'right': 'M5 8 H8.5 M7 6.5 L8.5 8 L7 9.5', 'bottom': 'M8 5 V8.5 M6.5 7 L8 8.5 L9.5 7'}[side]
    return body + rect(*band, fill=True) + s(arrow, 1.1)


ICONS = {
    'common_switch': ('A power switch: a ring open at the top and its lever.',
                      s('M5 3.8 A5.4 5.4 0 1 0 11 3.8', 1.5) + s('M8 1.6 V7.6', 1.5)),
    'editor_margin_left': ('The left margin of a picture.', margin('left')),
    'editor_margin_top': ('The top margin of a picture.', margin('top')),
    'editor_margin_right': ('The right margin of a picture.', margin('right')),
    'editor_margin_bottom': ('The bottom margin of a picture.', margin('bottom')),
    'batch_close': ('A small cross.', s('M4.5 4.5 L11.5 11.5 M11.5 4.5 L4.5 11.5', 1.5)),
    'batch_check': ('A tick in a filled dot.',
                    circle(8, 8, 5.5, True) + '<path d="M5.3 8.2 L7.2 10 L10.8 6" fill="none" stroke="#ffffff" '
                    'stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"/>'),
    'object_clipboard': ('A clipboard with its clip and two lines of content.',
                         rect(3.5, 3, 9, 11.5, rx=1.2) + rect(6, 1.8, 4, 2.4, fill=True, rx=0.6)
                         + s('M5.8 8 H10.2 M5.8 10.8 H9', 1.2)),
}

# The two squares under a picture in the lists of inserted things (the batch
# editor's object rows, the object mode's layer panel): a grey frame and, inside
# it, a light checkerboard that shows where the picture is transparent.
CHECKER = ('M0 0 H6.5 V6.5 H0 Z M13 0 H19.5 V6.5 H13 Z M6.5 6.5 H13 V13 H6.5 Z M19.5 6.5 H26 V13 H19.5 Z '
           'M0 13 H6.5 V19.5 H0 Z M13 13 H19.5 V19.5 H13 Z M6.5 19.5 H13 V26 H6.5 Z M19.5 19.5 H26 V26 H19.5 Z')
ROW_IMAGES = {
    'batch_insert_bgborder_nor': (28, 'The frame around a thumbnail in a list of inserted things.',
                                  '<rect x="0.5" y="0.5" width="27" height="27" rx="3" fill="#d0d0d0" '
                                  'stroke="#9a9a9a"/>'),
    'batch_insert_bg_nor': (26, 'The ground under a thumbnail: light squares that show where it is transparent.',
                            '<rect x="0" y="0" width="26" height="26" rx="2" fill="#ffffff"/>\n'
                            f'  <path d="{CHECKER}" fill="#e6e6e6"/>'),
}


def write_row_images():
    out = os.path.join(HERE, 'svg', 'themes', 'basic')
    os.makedirs(out, exist_ok=True)
    for name, (side, comment, body) in sorted(ROW_IMAGES.items()):
        svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{side}" height="{side}" '
               f'viewBox="0 0 {side} {side}">\n  <!-- {comment} -->\n  {body}\n</svg>\n')
        with open(os.path.join(out, name + '.svg'), 'w', encoding='utf-8') as handle:
            handle.write(svg)
    print(f'{len(ROW_IMAGES)} row images written to {out}')


def main():
    write_glyphs(ICONS)
    write_row_images()


if __name__ == '__main__':
    main()
