#!/usr/bin/env python3
"""Writes the tile that the editor's brush engine lays over painted strokes while
they are filtered or while the mask is shown: svg/img/brushpattern.svg, rendered
at build time to res/img/brushpattern.png. Diagonal stripes of a strong and a faint
red, so that the painted area reads as tinted and the photo still shows through.

Run from anywhere: python3 resources/generate_brush_pattern.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, 'svg', 'img', 'brushpattern.svg')

SIZE = 16       # tile side; stripes meet across the tile edges
STRONG = ('#e8313a', 0.62)
FAINT = ('#e8313a', 0.30)


def stripes():
    """Two diagonal bands per tile, drawn three times so that they wrap."""
    body = ''
    for shift in (-SIZE, 0, SIZE):
        for offset, (colour, alpha) in ((0, STRONG), (SIZE / 2, FAINT)):
            x = shift + offset
            body += (f'<path d="M{x} {SIZE} L{x + SIZE} 0 L{x + SIZE + SIZE / 2} 0 L{x + SIZE / 2} {SIZE} Z" '
                     f'fill="{colour}" fill-opacity="{alpha}"/>')
    return body


def main():
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" '
           f'viewBox="0 0 {SIZE} {SIZE}">\n  {stripes()}\n</svg>\n')
    with open(OUT, 'w', encoding='utf-8') as out:
        out.write(svg)
    print(f'written {OUT}')


if __name__ == '__main__':
    main()
