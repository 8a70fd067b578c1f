#!/usr/bin/env python3
"""Writes the glyphs of the batch editor's recipe panel (the on/off switch, the four
crop margins, the close cross and the check of a changed group) as 16 x 16 SVG files
into svg/themes/basic/<name>_ico.svg, black on transparent like every glyph that the
icon buttons tint per state.

Run from anywhere: python3 resources/generate_batch_icons.py
"""
from generate_editor_icons import circle, rect, s, write_glyphs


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
}


def main():
    write_glyphs(ICONS)


if __name__ == '__main__':
    main()
