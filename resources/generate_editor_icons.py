#!/usr/bin/env python3
"""Writes the glyphs of the editor's basic mode (its bar, the tool catalogue and the
quick menu) and of the decoration's shapes and borders pages as 16 x 16 SVG files
into svg/themes/basic/<name>_ico.svg. Glyphs are black on transparent; the icon
buttons tint them per state with the theme's colours.

Run from anywhere: python3 resources/generate_editor_icons.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, 'svg', 'themes', 'basic')

W = 1.3  # stroke width


def s(d, w=W, extra=''):
    """A stroked path."""
    return (f'<path d="{d}" fill="none" stroke="#000000" stroke-width="{w}" '
            f'stroke-linecap="round" stroke-linejoin="round"{extra}/>')


def f(d):
    """A filled path."""
    return f'<path d="{d}" fill="#000000"/>'


def circle(cx, cy, r, fill=False, w=W):
    if fill:
        return f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="#000000"/>'
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="none" stroke="#000000" stroke-width="{w}"/>'


def holed(outer, hole):
    """A filled shape with a hole cut out of it."""
    return f'<path d="{outer} {hole}" fill="#000000" fill-rule="evenodd"/>'


def rect(x, y, w, h, fill=False, sw=W, rx=0):
    if fill:
        return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{rx}" fill="#000000"/>'
    return (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{rx}" fill="none" '
            f'stroke="#000000" stroke-width="{sw}"/>')


def shade(body):
    """A shape drawn faintly, as the shadow under a picture."""
    return f'<g opacity="0.4">{body}</g>'


def dots(points, r=0.9):
    return ''.join(circle(x, y, r, True) for x, y in points)


def grid(n, x0=2.5, size=11):
    step = size / n
    d = ''.join(f'M{x0 + i * step:.2f} {x0} V{x0 + size} ' for i in range(1, n))
    d += ''.join(f'M{x0} {x0 + i * step:.2f} H{x0 + size} ' for i in range(1, n))
    return rect(x0, x0, size, size) + s(d, 0.9)


def hardness_disc(level):
    """A disc drawn as rings fading outwards; level 5 is one solid disc."""
    if level >= 5:
        return circle(8, 8, 6.2, True)
    inner = 6.2 * (level - 1) / 4
    rings = ''
    steps = 5
    for k in range(steps, 0, -1):
        r = inner + (6.2 - inner) * k / steps
        opacity = 0.2 + 0.8 * (steps - k) / steps
        rings += f'<circle cx="8" cy="8" r="{r:.2f}" fill="#000000" fill-opacity="{opacity:.2f}"/>'
    if inner > 0:
        rings += circle(8, 8, round(inner, 2), True)
    return rings


ICONS = {
    # ---- the bar ----
    'editor_edit': ('Three sliders: the tools.',
                    s('M2 4 H14 M2 8 H14 M2 12 H14', 1.1) + circle(5, 4, 1.6, True) + circle(10.5, 8, 1.6, True)
                    + circle(7, 12, 1.6, True)),
    'editor_color': ('A palette with three paint spots.',
                     s('M8 2 C4.5 2 2 4.6 2 8 C2 11.4 4.6 14 7.6 14 C9 14 9 12.6 8.6 11.8 C8.1 10.8 8.8 10 10 10 '
                       'H11.6 C13 10 14 9 14 7.4 C14 4.4 11.4 2 8 2 Z')
                     + dots([(5.2, 6.4), (8, 4.8), (10.9, 6.2)], 1.1)),
    'editor_film': ('A strip of film with its perforations.',
                    rect(3.5, 1.5, 9, 13) + s('M6 1.5 V14.5 M10 1.5 V14.5', 1.0)
                    + ''.join(rect(4.3, y, 1, 1.2, True) + rect(11, y, 1, 1.2, True) for y in (3, 6, 9, 12))),
    'editor_light': ('A light bulb.',
                     s('M5.6 11 C5.6 9.4 3.6 8.4 3.6 5.8 C3.6 3.4 5.6 1.6 8 1.6 C10.4 1.6 12.4 3.4 12.4 5.8 '
                       'C12.4 8.4 10.4 9.4 10.4 11 Z') + s('M6 13 H10 M6.8 14.8 H9.2')),
    'editor_light_bokeh_automode': ('Three discs of light that take their colours from the photo.',
                                    circle(5.2, 6, 3.6, w=1.1) + '<circle cx="11" cy="5.4" r="2.6" fill="#000000" '
                                    'fill-opacity="0.55"/>' + circle(9, 11, 3.2, True)),
    'editor_frame': ('A picture in a wide frame.',
                     rect(1.5, 2.5, 13, 11) + rect(4, 5, 8, 6, sw=1.0) + s('M4 11 L6.6 8 L8.4 9.8 L9.6 8.6 L12 11', 0.9)),
    # ---- the rotate line ----
    'common_fliph': ('Two halves mirrored across an upright axis.',
                     s('M8 1 V15', 1.0, ' stroke-dasharray="1.5 1.2"') + f('M6.5 3.5 V12.5 L1.5 12.5 Z')
                     + s('M9.5 3.5 V12.5 L14.5 12.5 Z')),
    'common_flipv': ('Two halves mirrored across a level axis.',
                     s('M1 8 H15', 1.0, ' stroke-dasharray="1.5 1.2"') + f('M3.5 6.5 H12.5 L12.5 1.5 Z')
                     + s('M3.5 9.5 H12.5 L12.5 14.5 Z')),
    # ---- the shapes page: how a shape meets the photo ----
    'shape_nostretch': ('A heart kept square inside a wide picture.',
                        rect(1.5, 3.5, 13, 9, sw=1.0)
                        + f('M8 11 C6.6 9.9 4.9 8.7 4.9 7 C4.9 5.9 5.7 5.2 6.5 5.2 C7.2 5.2 7.7 5.6 8 6.1 '
                            'C8.3 5.6 8.8 5.2 9.5 5.2 C10.3 5.2 11.1 5.9 11.1 7 C11.1 8.7 9.4 9.9 8 11 Z')),
    'shape_stretch': ('A heart stretched to fill a wide picture, with arrows outwards.',
                      rect(1.5, 3.5, 13, 9, sw=1.0)
                      + f('M8 11.2 C5.8 10.1 3.2 8.8 3.2 7 C3.2 5.8 4.4 5 5.6 5 C6.7 5 7.5 5.5 8 6.1 '
                          'C8.5 5.5 9.3 5 10.4 5 C11.6 5 12.8 5.8 12.8 7 C12.8 8.8 10.2 10.1 8 11.2 Z')
                      + s('M1 1.5 H4 M12 1.5 H15 M1 14.5 H4 M12 14.5 H15', 1.0)),
    'shape_crop': ('A heart in a square cut from a wide picture.',
                   s('M1.5 3.5 H4.5 M11.5 3.5 H14.5 M1.5 12.5 H4.5 M11.5 12.5 H14.5', 0.9,
                     ' stroke-dasharray="1 1"') + rect(4.5, 3.5, 7, 9, sw=1.1)
                   + f('M8 10.8 C6.8 9.9 5.5 8.9 5.5 7.4 C5.5 6.5 6.1 5.9 6.8 5.9 C7.4 5.9 7.8 6.3 8 6.7 '
                       'C8.2 6.3 8.6 5.9 9.2 5.9 C9.9 5.9 10.5 6.5 10.5 7.4 C10.5 8.9 9.2 9.9 8 10.8 Z')),
    'editor_rotate': ('A picture inside a turning arrow.',
                      rect(5.5, 5.5, 5, 5, sw=1.1) + s('M13.6 8 A5.6 5.6 0 1 1 11.9 4') + s('M12.4 1.4 L12 4.4 L9 4.1')),
    'editor_straighten': ('A tilted horizon over a level line.',
                          s('M1.5 10.5 L14.5 5.5') + s('M1.5 13.5 H14.5', 1.0, ' stroke-dasharray="1.4 1.2"')
                          + circle(8, 8, 1.4, True)),
    # ---- the lens-correction rows: each slider's two ends ----
    'editor_lc_vertical_01': ('A frame whose top edge is narrower than its bottom.', s('M5 3 H11 L14 13 H2 Z')),
    'editor_lc_vertical_02': ('A frame whose bottom edge is narrower than its top.', s('M2 3 H14 L11 13 H5 Z')),
    'editor_lc_horizontal_01': ('A frame whose left edge is shorter than its right.', s('M3 5.5 L13 2 V14 L3 10.5 Z')),
    'editor_lc_horizontal_02': ('A frame whose right edge is shorter than its left.', s('M3 2 L13 5.5 V10.5 L3 14 Z')),
    'editor_lc_distortion_01': ('A frame bulging outwards on every side.',
                                s('M3 3 Q8 0.6 13 3 Q15.4 8 13 13 Q8 15.4 3 13 Q0.6 8 3 3 Z')
                                + s('M8 4.5 V11.5 M4.5 8 H11.5', 0.9)),
    'editor_lc_distortion_02': ('A frame pinched inwards on every side.',
                                s('M2 2 Q8 5 14 2 Q11 8 14 14 Q8 11 2 14 Q5 8 2 2 Z')
                                + s('M8 5.5 V10.5 M5.5 8 H10.5', 0.9)),
    'editor_lc_rotation_01': ('A frame turned to the left under an arrow turning left.',
                              s('M4.2 7.2 L11.6 5.2 L13.4 11.8 L6 13.8 Z', 1.1) + s('M12.5 3.2 A6 6 0 0 0 3.2 4.6')
                              + s('M2.6 1.8 L3.1 4.8 L6 4.2')),
    'editor_lc_rotation_02': ('A frame turned to the right under an arrow turning right.',
                              s('M11.8 7.2 L4.4 5.2 L2.6 11.8 L10 13.8 Z', 1.1) + s('M3.5 3.2 A6 6 0 0 1 12.8 4.6')
                              + s('M13.4 1.8 L12.9 4.8 L10 4.2')),
    # ---- the head grid ----
    'editor_resize': ('A small picture growing into a large one.',
                      rect(1.5, 1.5, 13, 13, sw=1.0) + rect(1.5, 8.5, 6, 6, True) + s('M8.5 7.5 L12.5 3.5 M9.3 3.5 H12.5 V6.7')),
    'editor_crop': ('The two corners of a crop.',
                    s('M4.5 1 V11.5 H15') + s('M1 4.5 H11.5 V15')),
    'editor_miniature': ('A sharp band between two soft ones.',
                         s('M2 3 H14 M2 13 H14', 1.0, ' stroke-dasharray="1 1.4"') + s('M1.5 8 H14.5', 2.2)
                         + s('M2 5.5 H14 M2 10.5 H14', 0.8, ' stroke-dasharray="2 1"')),
    'editor_magic_color': ('A wand with a spark.',
                           s('M2 14 L10 6', 1.6) + f('M12 1 L12.8 3.2 L15 4 L12.8 4.8 L12 7 L11.2 4.8 L9 4 L11.2 3.2 Z')
                           + dots([(4, 3), (14, 10)], 0.8)),
    'editor_bloom': ('A glowing sun.',
                     circle(8, 8, 3, True) + s('M8 1 V3 M8 13 V15 M1 8 H3 M13 8 H15 M3 3 L4.4 4.4 M11.6 11.6 L13 13 '
                                               'M13 3 L11.6 4.4 M4.4 11.6 L3 13', 1.1)),
    'editor_hdr': ('Three exposures of one picture, dark to light.',
                   rect(1.5, 5.5, 6, 6, True) + rect(5, 3.5, 6, 6, sw=1.1) + rect(8.5, 1.5, 6, 6, sw=1.1)),
    # ---- the quick line ----
    'editor_quickmenu': ('A lightning bolt: one-click presets.',
                         f('M9.5 1 L3.5 9 H7.5 L6.5 15 L12.5 7 H8.5 Z')),
    'editor_grayscale': ('A circle from white to black.',
                         circle(8, 8, 6) + f('M8 2 A6 6 0 0 1 8 14 Z')),
    'editor_sepia': ('A warm drop of tone.',
                     s('M8 1.5 C8 1.5 3 7.4 3 10.2 C3 13 5.2 14.6 8 14.6 C10.8 14.6 13 13 13 10.2 C13 7.4 8 1.5 8 1.5 Z')
                     + s('M5.6 10.6 C5.8 12 6.8 12.6 7.8 12.6', 1.0)),
    'editor_bandicoot': ('A circle crossed by toned stripes.',
                         circle(8, 8, 6) + s('M3 6 H13 M2.5 9 H13.5 M3.6 12 H12.4', 1.2)),
    'editor_bw': ('A square half white, half black.',
                  rect(2.5, 2.5, 11, 11) + f('M2.5 13.5 L13.5 2.5 V13.5 Z')),
    'editor_negative': ('A circle on a square, each the other\'s inverse.',
                        holed('M2 2 H14 V14 H2 Z', 'M8 4.4 A3.6 3.6 0 1 0 8 11.6 A3.6 3.6 0 1 0 8 4.4 Z')),
    # ---- the group titles ----
    'editor_plus': ('A plus sign.', s('M8 3 V13 M3 8 H13', 1.6)),
    # ---- the adjustment group ----
    'editor_autolevel': ('A histogram stretched to both ends.',
                         f('M2 14 V10 H4 V6 H6 V3 H8 V5 H10 V8 H12 V11 H14 V14 Z') + s('M1 15 H15', 1.0)),
    'editor_autocontrast': ('A circle split into light and dark with a spark.',
                            circle(7, 9, 5.5) + f('M7 3.5 A5.5 5.5 0 0 0 7 14.5 Z')
                            + f('M13 1 L13.6 2.4 L15 3 L13.6 3.6 L13 5 L12.4 3.6 L11 3 L12.4 2.4 Z')),
    'editor_sharpen': ('A sharp triangle with crisp edges.', s('M8 2 L14 14 H2 Z') + s('M8 6 V11', 1.0)),
    'editor_blur': ('A soft drop.',
                    circle(8, 9, 4.6, True) + circle(8, 9, 6.2, w=0.8) + '<circle cx="8" cy="9" r="6.2" fill="none" '
                    'stroke="#000000" stroke-width="0.6" stroke-dasharray="1 1"/>'),
    'editor_addnoise': ('Scattered grains.',
                        dots([(3, 3), (7, 2.5), (12, 3.5), (4.5, 7), (9, 6.5), (13, 8), (2.5, 11), (6.5, 10.5),
                              (10.5, 11), (4, 14), (8.5, 14), (13, 13.5)], 0.9)),
    'editor_grain': ('Grain over a picture.',
                     rect(1.5, 1.5, 13, 13) + dots([(4, 4), (8, 5), (11.5, 4), (5, 8), (10, 8.5), (4, 11.5), (8, 11),
                                                    (12, 12)], 0.8)),
    'editor_denoise': ('Grains smoothed away by a stroke.',
                       dots([(3, 3.5), (6.5, 2.5), (3.5, 7), (2.5, 11)], 0.9)
                       + s('M6 14 C9 11 11 6 14 3', 2.0)),
    'editor_despeckle': ('Specks taken off a picture.',
                         rect(1.5, 1.5, 13, 13) + dots([(5, 5), (11, 6), (6, 11)], 1.0)
                         + s('M9 9 L13 13 M13 9 L9 13', 1.0)),
    'editor_smartblur': ('A soft drop with a crisp edge kept.',
                         f('M8 2.6 A5.4 5.4 0 0 0 8 13.4 Z') + circle(8, 8, 5.4, w=0.7) + s('M8 1 V15', 1.2)),
    'editor_bokeh': ('Soft discs of out-of-focus light.',
                     circle(5, 6, 3.4) + circle(11, 5, 2.6, True) + circle(9.5, 11.5, 3)),
    'editor_dehaze': ('Haze lines clearing under a sun.',
                      circle(11, 5, 2.5, True) + s('M1.5 9 H9 M1.5 11.5 H14.5 M1.5 14 H11', 1.1)),
    'editor_highlightshadow': ('A sun over a shaded half.',
                               circle(8, 8, 5.5) + f('M8 2.5 A5.5 5.5 0 0 0 8 13.5 Z')
                               + s('M8 0.5 V1.5 M8 14.5 V15.5 M14.5 8 H15.5', 1.0)),
    'editor_coloremphasis': ('One colour kept in a grey target.',
                             circle(8, 8, 6.2) + circle(8, 8, 3.8, w=1.0) + circle(8, 8, 1.6, True)),
    'editor_colorreplacement': ('One swatch turned into another.',
                                rect(1.5, 1.5, 6, 6, True) + rect(8.5, 8.5, 6, 6) + s('M10 3 C12.5 3 13 4 13 6.5 '
                                                                                      'M11.5 5.2 L13 6.8 L14.5 5.2', 1.0)),
    'editor_colorpicker': ('An eyedropper tilted over a drop.',
                           s('M10.5 2.5 L13.5 5.5 M12 4 L5 11 L3.5 12.5 M5 11 L3.5 11 L3.5 12.5')
                           + f('M10 1.8 L14.2 6 L12.8 7.4 L8.6 3.2 Z') + circle(2.5, 14, 1.2, True)),
    'editor_wb': ('A thermometer beside a grey card.',
                  s('M5 2.5 V10') + circle(5, 12, 2.2) + rect(9.5, 3.5, 5, 9, sw=1.1) + s('M9.5 8 H14.5', 1.0)),
    'editor_vignette': ('Darkened corners round a clear middle.',
                        holed('M1.5 2.5 H14.5 V13.5 H1.5 Z', 'M8 4.4 A4.8 3.6 0 1 0 8 11.6 A4.8 3.6 0 1 0 8 4.4 Z')),
    'editor_fill': ('A tipped paint bucket.',
                    s('M3 7 L8 2 L13 7 L8 12 Z') + s('M1.5 8.5 H13') + f('M13.5 10 C13.5 10 12 12.2 12 13 C12 13.8 12.7 '
                                                                          '14.4 13.5 14.4 C14.3 14.4 15 13.8 15 13 '
                                                                          'C15 12.2 13.5 10 13.5 10 Z')),
    'editor_fill_pattern': ('A checked pattern.',
                            rect(2, 2, 12, 12) + f('M2 2 H6 V6 H2 Z M10 2 H14 V6 H10 Z M6 6 H10 V10 H6 Z '
                                                   'M2 10 H6 V14 H2 Z M10 10 H14 V14 H10 Z')),
    'editor_dilate': ('A shape pushed outwards.',
                      rect(5.5, 5.5, 5, 5, True) + s('M8 0.8 V3.6 M8 12.4 V15.2 M0.8 8 H3.6 M12.4 8 H15.2 '
                                                     'M6.8 2 L8 0.8 L9.2 2 M6.8 14 L8 15.2 L9.2 14 M2 6.8 L0.8 8 L2 9.2 '
                                                     'M14 6.8 L15.2 8 L14 9.2', 1.0)),
    'editor_erode': ('A shape worn inwards.',
                     rect(5.5, 5.5, 5, 5) + s('M8 0.8 V3.6 M8 12.4 V15.2 M0.8 8 H3.6 M12.4 8 H15.2 '
                                              'M6.8 2.4 L8 3.6 L9.2 2.4 M6.8 13.6 L8 12.4 L9.2 13.6 M2.4 6.8 L3.6 8 '
                                              'L2.4 9.2 M13.6 6.8 L12.4 8 L13.6 9.2', 1.0)),
    'editor_curve': ('A tone curve in its box.',
                     rect(1.5, 1.5, 13, 13, sw=1.0) + s('M1.5 14.5 C6 14.5 6.5 8 8 8 C9.5 8 10 1.5 14.5 1.5', 1.4)),
    'editor_level': ('The three sliders under a histogram.',
                     f('M2 10 V7 H4 V4 H6 V6 H8 V3 H10 V5 H12 V8 H14 V10 Z')
                     + f('M2 15 L3.5 12 L5 15 Z M6.5 15 L8 12 L9.5 15 Z M11 15 L12.5 12 L14 15 Z')),
    'editor_colorbalance': ('A pair of scales.',
                            s('M8 2 V14 M4 14 H12 M2.5 4.5 H13.5') + s('M2.5 4.5 L1 9 H4 Z M13.5 4.5 L12 9 H15 Z', 1.0)),
    'editor_channelmixer': ('Three overlapping channels.',
                            circle(8, 5.5, 3.6) + circle(5.4, 10, 3.6) + circle(10.6, 10, 3.6)),
    'editor_selectivecolor': ('One segment picked out of a colour wheel.',
                              circle(8, 8, 6) + s('M8 2 V8 L13.2 11') + f('M8 8 L8 2 A6 6 0 0 1 13.2 5 Z')),
    'editor_hs': ('A colour ring with a marker.',
                  circle(8, 8, 5.2, w=2.4) + circle(8, 2.8, 1.8, True)),
    'editor_rcc': ('A colour cast struck out.',
                   circle(8, 8, 6) + f('M8 2 A6 6 0 0 1 14 8 H8 Z') + s('M3.8 3.8 L12.2 12.2', 1.4)),
    'editor_colorize': ('A brush laying colour.',
                        s('M14 2 L7.5 8.5', 1.8) + f('M7 9 C5 9 4.2 10.4 4 12 C3.8 13.4 2.8 14 2 14 C4 15.4 8.4 15 8.8 11 Z')),
    'editor_fill_gradient': ('A gradient from one edge to the other.',
                             rect(1.5, 2.5, 13, 11) + f('M1.5 2.5 H5 V13.5 H1.5 Z')
                             + s('M6.5 2.5 V13.5 M8.5 2.5 V13.5', 1.4) + s('M10.5 2.5 V13.5', 0.8)),
    'editor_gradient_map': ('Tones mapped along a gradient bar.',
                            rect(1.5, 9.5, 13, 4) + f('M1.5 9.5 H6 V13.5 H1.5 Z') + s('M3 7 L8 3 L13 7', 1.1)),
    'editor_bwadjust': ('Black and white with its sliders.',
                        rect(1.5, 1.5, 8, 8) + f('M1.5 9.5 L9.5 1.5 V9.5 Z') + s('M2 13 H14', 1.0)
                        + circle(11, 13, 1.6, True)),
    'editor_ca': ('Colour fringes: two shifted outlines.',
                  circle(7, 8, 5) + '<circle cx="9" cy="8" r="5" fill="none" stroke="#000000" stroke-width="1.0" '
                  'stroke-dasharray="1.4 1"/>'),
    'editor_opacity': ('A disc half seen through.',
                       f('M2 2 H5 V5 H2 Z M8 2 H11 V5 H8 Z M5 5 H8 V8 H5 Z M11 5 H14 V8 H11 Z M2 8 H5 V11 H2 Z '
                         'M8 8 H11 V11 H8 Z M5 11 H8 V14 H5 Z M11 11 H14 V14 H11 Z')
                       + circle(8, 8, 4.2, w=1.4)),
    'editor_enhance': ('A scanned page brightened.',
                       s('M3 1.5 H9.5 L13 5 V14.5 H3 Z M9.5 1.5 V5 H13') + s('M5.5 8 H10.5 M5.5 10.5 H10.5 M5.5 13 H8.5', 1.0)),
    # ---- the effect group ----
    'editor_threshold': ('Tones cut into black and white.',
                         rect(1.5, 1.5, 13, 13) + f('M1.5 14.5 V9 H5 V6 H9 V3.5 H14.5 V14.5 Z')),
    'editor_jitter': ('A jittered line.', s('M1 8 L3 5 L5 11 L7 4 L9 12 L11 5 L13 10 L15 7')),
    'editor_edge': ('Only the outlines of a shape.',
                    s('M2 13 L6 5 L9 10 L11 7 L14 13 Z') + circle(11.5, 3.5, 1.5, w=1.0)),
    'editor_embossing': ('A shape raised out of the surface.',
                         rect(3.5, 3.5, 9, 9) + s('M3.5 12.5 V3.5 H12.5', 2.2)),
    'editor_watercolorpencil': ('A pencil with a wash of water.',
                                s('M12.5 1.5 L14.5 3.5 L6 12 L3 13 L4 10 Z') + s('M1.5 15 C3.5 13.6 6 15.6 8 14.4', 1.0)),
    'editor_colorpencil': ('A coloured pencil.',
                           s('M12.5 1.5 L14.5 3.5 L5 13 L2 14 L3 11 Z') + f('M3 11 L5 13 L2 14 Z')
                           + s('M10.5 3.5 L12.5 5.5', 1.0)),
    'editor_posterize': ('Tones in a few steps.',
                         f('M1.5 14.5 V11 H5 V14.5 Z M6 14.5 V7.5 H9.5 V14.5 Z M10.5 14.5 V3 H14 V14.5 Z')),
    'editor_cellophane': ('A glossy folded sheet.',
                          s('M2 4 C5 2 7 6 10 4 C12 2.8 13 3 14 3.5 V12 C13 11.5 12 11.3 10 12.5 C7 14.5 5 10.5 2 12.5 Z')
                          + s('M4.5 6 C5.2 7.5 5.2 8.5 4.6 10', 1.0)),
    'editor_newsprint': ('Halftone dots growing across the page.',
                         dots([(3, 3), (3, 8), (3, 13)], 0.6) + dots([(8, 3), (8, 8), (8, 13)], 1.2)
                         + dots([(13, 3), (13, 8), (13, 13)], 1.9)),
    'editor_dithering': ('Two tones mixed pixel by pixel.',
                         f(''.join(f'M{2 + x * 2} {2 + y * 2} h2 v2 h-2 Z ' for y in range(6) for x in range(6)
                                   if (x + y) % 2 == 0 and x + y < 8) + 'M10 10 H14 V14 H10 Z')),
    'editor_stipple': ('A picture drawn with dots.',
                       dots([(4, 5), (6, 3.5), (9, 3), (11.5, 4.5), (3.5, 8), (12.5, 8), (4.5, 11), (7, 12.5),
                             (9.5, 12.5), (11.8, 11), (8, 8)], 0.9)),
    'editor_strokes': ('Brush strokes side by side.',
                       s('M2 13 L6 3 M5.5 14 L9.5 4 M9 14.5 L13 4.5', 1.8)),
    'editor_mosaic': ('A picture in large squares.', grid(3)),
    'editor_liquify': ('A grid bent by a push from the left.',
                       s('M2 3 C6 3 9 5 14 3 M2 8 C6 8 10 11 14 8 M2 13 C6 13 9 11 14 13 '
                         'M4 2 C4 6 6 10 4 14 M9 2 C11 6 11 10 9 14', 1.0)),
    'editor_mixerbrush': ('A brush smearing a drop of paint.',
                          s('M10.5 2 L14 5.5 L8.5 11 L5 7.5 Z', 1.1) + f('M5 9.5 L6.5 11 C5.5 13.5 3.5 14.5 1.5 14.5 '
                                                                       'C1.8 12.5 2.6 10.5 5 9.5 Z')),
    'editor_liquify_move': ('An arrow pushing a bent line.',
                            s('M2 12 C6 12 8 6 14 6', 1.1) + s('M3 5 H9 M7 3 L9.5 5 L7 7', 1.2)),
    'editor_liquify_remove': ('A bent line straightened back.',
                              s('M2 11 H14', 1.1) + s('M2 6 C5 6 7 3 10 4', 1.0, ' stroke-dasharray="1.5 1.5"')
                              + s('M10.5 7 L12 9.5 M13.5 6.5 L12 9.5', 1.1)),
    'editor_liquify_grow': ('Arrows pointing out of a centre.',
                            circle(8, 8, 1.6, True) + s('M8 5 V1.5 M8 11 V14.5 M5 8 H1.5 M11 8 H14.5 '
                                                        'M6.5 3 L8 1.5 L9.5 3 M6.5 13 L8 14.5 L9.5 13 '
                                                        'M3 6.5 L1.5 8 L3 9.5 M13 6.5 L14.5 8 L13 9.5', 1.1)),
    'editor_liquify_shrink': ('Arrows pointing into a centre.',
                              circle(8, 8, 1.6, True) + s('M8 1.5 V5 M8 14.5 V11 M1.5 8 H5 M14.5 8 H11 '
                                                          'M6.5 3.5 L8 5 L9.5 3.5 M6.5 12.5 L8 11 L9.5 12.5 '
                                                          'M3.5 6.5 L5 8 L3.5 9.5 M12.5 6.5 L11 8 L12.5 9.5', 1.1)),
    'editor_liquify_swirlcw': ('A spiral turning clockwise.',
                               s('M8 8 C8 6.5 10 6.5 10 8 C10 10.5 6 10.5 6 8 C6 4.5 12 4.5 12 8 '
                                 'C12 12.5 4 13 3.5 8 C3.2 4.5 5.5 2.5 8 2', 1.1) + s('M6.5 0.8 L8 2 L6.7 3.4', 1.1)),
    'editor_liquify_swirlccw': ('A spiral turning counter-clockwise.',
                                s('M8 8 C8 6.5 6 6.5 6 8 C6 10.5 10 10.5 10 8 C10 4.5 4 4.5 4 8 '
                                  'C4 12.5 12 13 12.5 8 C12.8 4.5 10.5 2.5 8 2', 1.1) + s('M9.5 0.8 L8 2 L9.3 3.4', 1.1)),
    'editor_kaleidoscope': ('A mirrored star in a hexagon.',
                            s('M8 1.5 L13.6 4.8 V11.2 L8 14.5 L2.4 11.2 V4.8 Z') + s('M8 1.5 V14.5 M2.4 4.8 L13.6 11.2 '
                                                                                  'M13.6 4.8 L2.4 11.2', 1.0)),
    'editor_triangles': ('A picture in triangles.',
                         s('M1.5 14.5 L8 1.5 L14.5 14.5 Z M4.8 8 H11.2 L8 14.5 Z', 1.1)),
    'editor_crystallize': ('A picture in crystal cells.',
                           s('M1.5 1.5 H14.5 V14.5 H1.5 Z M1.5 7 L6 5.5 L8 1.5 M6 5.5 L9 9 L14.5 7.5 M9 9 L7 14.5 '
                             'M9 9 L4 11 L1.5 10 M14.5 11 L11 11.5 L9 9', 1.0)),
    'editor_frostedglass': ('A pane of frosted glass.',
                            rect(2.5, 1.5, 11, 13) + dots([(5, 4), (9, 5), (11, 8), (6, 8.5), (8, 11.5), (4.5, 12)], 0.8)
                            + s('M10 11 L11.5 9.5', 1.0)),
    'editor_stainedglass': ('A window of leaded panes.',
                            s('M2.5 14.5 V6 C2.5 3.2 5 1.5 8 1.5 C11 1.5 13.5 3.2 13.5 6 V14.5 Z') + s(
                                'M8 1.5 V14.5 M2.5 8 H13.5 M2.8 4.5 L8 8 L13.2 4.5 M2.5 11.5 L8 8', 1.0)),
    'editor_glasstile': ('Four glass tiles.', grid(2) + s('M4 4 L6 6 M10.5 4 L12.5 6 M4 10.5 L6 12.5', 0.9)),
    # The glass tile panel's patterns: tiles, vertical stripes, horizontal stripes.
    'editor_glasstile_tile': ('Glass tiles in both directions.',
                              grid(3) + s('M4 4 L5.5 5.5 M7.7 4 L9.2 5.5 M11.4 4 L12.9 5.5', 0.8)),
    'editor_glasstile_ver': ('Upright glass stripes.',
                             rect(2.5, 2.5, 11, 11) + s('M6.2 2.5 V13.5 M9.8 2.5 V13.5', 0.9)
                             + s('M4 4 V7 M7.7 4 V7 M11.4 4 V7', 0.8)),
    'editor_glasstile_hor': ('Lying glass stripes.',
                             rect(2.5, 2.5, 11, 11) + s('M2.5 6.2 H13.5 M2.5 9.8 H13.5', 0.9)
                             + s('M4 4 H7 M4 7.7 H7 M4 11.4 H7', 0.8)),
    # The tilt-shift panel's focus shapes (also the adjustment masks' shape tabs).
    'editor_miniature_linear': ('A sharp side fading out over two lines.',
                                s('M1.5 4 H14.5', 1.0, ' stroke-dasharray="1.5 1.2"') + s('M1.5 8.5 H14.5', 1.3)
                                + f('M1.5 10.5 H14.5 V14.5 H1.5 Z')),
    'editor_miniature_reflected': ('A sharp band between two soft sides.',
                                   s('M1.5 2 H14.5 M1.5 14 H14.5', 1.0, ' stroke-dasharray="1.5 1.2"')
                                   + s('M1.5 5.5 H14.5 M1.5 10.5 H14.5', 1.3) + f('M1.5 7 H14.5 V9 H1.5 Z')),
    'editor_miniature_circular': ('A sharp disc inside a soft ring.',
                                  circle(8, 8, 6.3, False, 1.0).replace('/>', ' stroke-dasharray="1.5 1.2"/>')
                                  + circle(8, 8, 3.4) + circle(8, 8, 1.6, True)),
    'editor_illusion': ('Rings round a centre.', circle(8, 8, 6.2) + circle(8, 8, 3.8) + circle(8, 8, 1.4, True)),
    'editor_motionblur': ('A ball moving fast.',
                          circle(11, 8, 3.2, True) + s('M1.5 5.5 H6 M1 8 H6.6 M1.5 10.5 H6', 1.1)),
    'editor_zoomblur': ('Lines rushing out from the middle.',
                        circle(8, 8, 2, True) + s('M8 1 V4 M8 12 V15 M1 8 H4 M12 8 H15 M3 3 L5 5 M11 11 L13 13 '
                                                  'M13 3 L11 5 M5 11 L3 13', 1.1)),
    'editor_radialblur': ('Arcs turning round a centre.',
                          circle(8, 8, 1.4, True) + s('M8 2.5 A5.5 5.5 0 0 1 13.5 8 M8 13.5 A5.5 5.5 0 0 1 2.5 8 '
                                                      'M8 5 A3 3 0 0 1 11 8 M8 11 A3 3 0 0 1 5 8')),
    'editor_swirl': ('A spiral.', s('M8 8 C8 6.8 9.6 6.8 9.6 8 C9.6 9.8 6.4 9.8 6.4 8 C6.4 5 11.2 5 11.2 8 '
                                    'C11.2 11.6 4.8 11.6 4.8 8 C4.8 3.4 13 3.4 13 8 C13 13.2 3 13.6 2.8 7.4')),
    'editor_wave': ('A wave.', s('M1 8 C3 3 5 3 6.5 8 C8 13 10 13 11.5 8 C13 3 14.5 4 15 5.5')),
    'editor_swim': ('Ripples and a bubble under water.',
                    s('M1 6 C3 4 5 8 8 6 C11 4 13 8 15 6 M1 10 C3 8 5 12 8 10 C11 8 13 12 15 10', 1.1)
                    + circle(11, 13.5, 1.2, w=1.0) + circle(5, 14, 0.8, w=1.0)),
    'editor_spotlight': ('A beam of light from a lamp.',
                         rect(6, 1.5, 4, 2.5, True) + s('M6 4 L2 14.5 H14 L10 4', 1.1)
                         + '<ellipse cx="8" cy="12.5" rx="4" ry="1.6" fill="#000000"/>'),
    # ---- the transformations group ----
    'editor_tinyplanet': ('A little world with houses round it.',
                          circle(8, 9, 4.2, True) + s('M8 2 V4.8 M2.6 5.6 L4.6 7 M13.4 5.6 L11.4 7 M2 10.8 L3.8 10.4 '
                                                      'M14 10.8 L12.2 10.4', 1.1)),
    'editor_textmask': ('A letter filled with a picture.',
                        s('M2.5 2.5 H13.5 M8 2.5 V14.5 M6 14.5 H10', 2.0)),
    'editor_stretch': ('A picture pulled wider.',
                       rect(4.5, 4.5, 7, 7) + s('M1 8 H4 M12 8 H15 M2.4 6.6 L1 8 L2.4 9.4 M13.6 6.6 L15 8 L13.6 9.4', 1.0)),
    'editor_scissor': ('A pair of scissors.',
                       circle(4, 12, 2.2) + circle(12, 12, 2.2) + s('M5.4 10.4 L12 1.5 M10.6 10.4 L4 1.5')),
    'editor_fisheye': ('A grid bulging through a lens.',
                       circle(8, 8, 6.2) + s('M8 1.8 V14.2 M1.8 8 H14.2 M4.8 2.7 C3.2 6 3.2 10 4.8 13.3 '
                                             'M11.2 2.7 C12.8 6 12.8 10 11.2 13.3', 1.0)),
    'editor_reflection': ('A shape and its reflection.',
                          f('M4 7.5 L8 1.5 L12 7.5 Z') + s('M1 8.5 H15', 1.0)
                          + s('M4 9.5 L8 14.5 L12 9.5 Z', 1.0, ' stroke-dasharray="1.2 1"')),
    'editor_perspective': ('A picture seen at a slant.',
                           s('M4 2.5 H12 L14.5 13.5 H1.5 Z') + s('M8 2.5 V13.5 M2.8 8 H13.2', 0.9)),
    'editor_margin': ('A picture with room round it.',
                      rect(1.5, 1.5, 13, 13, sw=1.0) + rect(4.5, 4.5, 7, 7, True)),
    'editor_offset': ('A picture shifted and wrapped round.',
                      rect(1.5, 1.5, 13, 13) + s('M8 1.5 V14.5 M1.5 8 H14.5', 1.0) + f('M1.5 1.5 H8 V8 H1.5 Z')
                      + s('M10 10.5 L12.5 13 M12.5 10.5 V13 H10', 1.0)),
    'editor_borderline': ('A picture with a heavy line round it.',
                          rect(2.5, 2.5, 11, 11, sw=2.4) + s('M5 11 L7 8 L8.6 9.6 L9.8 8.4 L11 11', 0.9)),
    'editor_lpc': ('A lens with its profile.',
                   circle(8, 8, 6) + circle(8, 8, 3) + s('M8 2 V5 M8 11 V14', 1.0)),
    'editor_lc': ('A bent grid made straight.',
                  s('M2 2 C4 5 4 11 2 14 M14 2 C12 5 12 11 14 14', 1.0) + s('M5.5 3 V13 M10.5 3 V13 M3 5.5 H13 '
                                                                              'M3 10.5 H13', 1.2)),
    'editor_transform': ('A picture with its handles.',
                         rect(3, 3, 10, 10, sw=1.0) + ''.join(rect(x - 1.3, y - 1.3, 2.6, 2.6, True)
                                                             for x, y in ((3, 3), (13, 3), (3, 13), (13, 13)))),
    'editor_warp': ('A mesh pulled out of shape.',
                    s('M2 2 C6 4 10 0 14 2 V14 C10 12 6 16 2 14 Z') + s('M8 1.6 C6 6 10 10 8 14.4 '
                                                                       'M2 8 C6 6 10 10 14 8', 1.0)),
    # ---- the retouching brushes ----
    'editor_redeye': ('An eye whose pupil is being cleared.',
                      s('M1.5 8 C4 3.6 12 3.6 14.5 8 C12 12.4 4 12.4 1.5 8 Z') + circle(8, 8, 2.6)
                      + circle(8, 8, 1.1, True)),
    'editor_moleremove': ('A spot on the skin lifted away by a small brush.',
                          circle(5.5, 10, 2.2, True) + s('M8.5 7 L13.5 2', 1.6) + s('M7.4 8.1 L9.2 6.3', 2.4)
                          + s('M2 4 C3.5 2.5 5 2.5 6.5 4', 0.9)),
    'editor_inpaint': ('A plaster over a patch of skin.',
                       s('M3.2 10.4 L10.4 3.2 C11.4 2.2 12.8 2.2 13.8 3.2 C14.8 4.2 14.8 5.6 13.8 6.6 L6.6 13.8 '
                         'C5.6 14.8 4.2 14.8 3.2 13.8 C2.2 12.8 2.2 11.4 3.2 10.4 Z', 1.1)
                       + rect(6.6, 6.6, 2.8, 2.8, True) + dots([(4.6, 11.4), (11.4, 4.6)], 0.6)),
    'editor_fremoval': ('Freckles, one of them being lifted away with a sparkle.',
                        dots([(3.5, 4), (6.5, 2.8), (2.8, 7.5), (5.8, 6.5)], 1.0) + circle(9, 11, 1.2, True, 0)
                        + s('M10.5 9.5 L14 6', 1.5) + s('M7.5 13.5 L8.5 14.5 M11.5 13.5 L10.5 14.5', 0.9)),
    'editor_clonestamp': ('A rubber stamp over the print it leaves.',
                          s('M6.5 2 H9.5 V6 H12.5 V9 H3.5 V6 H6.5 Z') + rect(3, 10.2, 10, 1.6, True)
                          + s('M2.5 14 H13.5', 1.0, ' stroke-dasharray="1.5 1.2"')),
    # ---- the brush mode ----
    'editor_brush': ('A round brush with a drop at its tip.',
                     s('M13.5 2.5 L7.5 8.5') + f('M7.6 7.2 L8.8 8.4 C8.6 11 6.6 13.4 2.5 13.5 C3.6 12.6 3.2 10.4 4.4 8.9 '
                                                 'C5.3 7.8 6.5 7.3 7.6 7.2 Z')),
    'editor_brush_paint': ('A brush adding paint.',
                           s('M12.5 2.5 L7.5 7.5') + f('M7.4 6.4 L8.6 7.6 C8.4 9.8 6.6 11.5 3 11.5 C4 10.6 3.8 9 4.8 '
                                                       '7.8 C5.5 7 6.5 6.5 7.4 6.4 Z') + s('M10 12.5 H14 M12 10.5 V14.5', 1.2)),
    'editor_brush_erase': ('A brush taking paint away.',
                           s('M12.5 2.5 L7.5 7.5') + f('M7.4 6.4 L8.6 7.6 C8.4 9.8 6.6 11.5 3 11.5 C4 10.6 3.8 9 4.8 '
                                                       '7.8 C5.5 7 6.5 6.5 7.4 6.4 Z') + s('M10 12.5 H14', 1.2)),
    'editor_brush_bucket': ('A pipette picking a colour.',
                            s('M9.5 6.5 L3 13 L2.5 13.5 M3 13 L3 11.5 L9.5 5') + f('M9 4 L12 1.8 C13 1 15 3 14.2 4 '
                                                                                     'L12 7 Z') + s('M8 3.5 L12.5 8', 1.3)),
    # ---- the adjustment masks ----
    'editor_mask_brush': ('A brush painting a soft patch.',
                          s('M13.5 2.5 L9 7') + f('M8.8 5.8 L10.2 7.2 C10 9.2 8.4 10.6 5.5 10.6 C6.3 9.8 6.2 8.4 7 7.4 '
                                                  'C7.5 6.6 8.1 6 8.8 5.8 Z')
                          + s('M1.5 14 C3 11.5 5 12.5 7 13.5', 1.0, ' stroke-dasharray="1.5 1.2"')),
    'editor_mask_fill': ('A square filled whole.', rect(2.5, 2.5, 11, 11) + rect(4.5, 4.5, 7, 7, True)),
    'editor_mask_clear': ('An empty square with a cross.', rect(2.5, 2.5, 11, 11) + s('M5.5 5.5 L10.5 10.5 M10.5 5.5 '
                                                                                        'L5.5 10.5', 1.1)),
    'editor_tools_back': ('An arrow back to the list.', s('M10 3 L5 8 L10 13', 1.6)),
    'editor_paintbrush': ('A flat brush painting a stroke.',
                          s('M14 2 L9.5 6.5') + rect(6.2, 6.2, 3.6, 3.6, True, rx=0.6)
                          + s('M7 9.5 C5.5 11 4.5 11 2 14', 2.0)),
    'editor_eraser': ('An eraser over the line it rubs out.',
                      s('M6 13.5 L2.5 10 L9 3.5 L13.5 8 L8 13.5 Z M5.8 6.7 L10.3 11.2') + s('M9 14.5 H14', 1.0)),
    'editor_brighten': ('A sun: brighten, darken and the other colour strokes.',
                        circle(8, 8, 3) + s('M8 1.5 V3 M8 13 V14.5 M1.5 8 H3 M13 8 H14.5 M3.4 3.4 L4.5 4.5 '
                                            'M11.5 11.5 L12.6 12.6 M3.4 12.6 L4.5 11.5 M11.5 4.5 L12.6 3.4')),
    'editor_brush_size1': ('Brush size preset 1: a dot of that size.', circle(8, 8, 0.8, True)),
    'editor_brush_size2': ('Brush size preset 2: a dot of that size.', circle(8, 8, 2.0, True)),
    'editor_brush_size3': ('Brush size preset 3: a dot of that size.', circle(8, 8, 3.2, True)),
    'editor_brush_size4': ('Brush size preset 4: a dot of that size.', circle(8, 8, 4.6, True)),
    'editor_brush_size5': ('Brush size preset 5: a dot of that size.', circle(8, 8, 6.2, True)),
    'editor_brush_hardness1': ('Hardness preset 1: a disc whose edge is very soft.',
                               hardness_disc(1)),
    'editor_brush_hardness2': ('Hardness preset 2: a disc whose edge is soft.',
                               hardness_disc(2)),
    'editor_brush_hardness3': ('Hardness preset 3: a disc whose edge is even.',
                               hardness_disc(3)),
    'editor_brush_hardness4': ('Hardness preset 4: a disc whose edge is firm.',
                               hardness_disc(4)),
    'editor_brush_hardness5': ('Hardness preset 5: a disc whose edge is hard.',
                               hardness_disc(5)),
    'editor_3dobject': ('A cube.',
                        s('M8 1.5 L14 4.5 V11.5 L8 14.5 L2 11.5 V4.5 Z M2 4.5 L8 7.5 L14 4.5 M8 7.5 V14.5')),
    'editor_3dplane': ('A page with its corner curled.',
                       s('M2.5 1.5 H13.5 V8 C11 8 9 10 8.5 14.5 H2.5 Z') + s('M13.5 8 C11.6 9.6 10.8 11.6 8.5 14.5', 1.0)
                       + f('M13.5 8 C12.2 11 11 12.6 8.5 14.5 C11.8 14 13.6 11.6 13.5 8 Z')),
    # ---- the 3D object panel's solids ----
    'editor_3dobject_gallerywrap': ('A canvas on its frame, seen from the side.',
                                    s('M2 3.5 L11 2 V14 L2 12.5 Z M11 2 L14 3.5 V12.5 L11 14')
                                    + s('M3.5 10.5 L6 7.5 L8 9.5 L9.5 8', 1.0)),
    'editor_3dobject_sphere': ('A ball with its lines of latitude and longitude.',
                               circle(8, 8, 6.2) + s('M1.8 8 H14.2 M8 1.8 C4.5 4.5 4.5 11.5 8 14.2 '
                                                     'M8 1.8 C11.5 4.5 11.5 11.5 8 14.2', 1.0)),
    'editor_3dobject_cube': ('A cube.',
                             s('M8 1.5 L14 4.5 V11.5 L8 14.5 L2 11.5 V4.5 Z M2 4.5 L8 7.5 L14 4.5 M8 7.5 V14.5')),
    'editor_3dobject_torus': ('A ring seen at a slant.',
                              '<ellipse cx="8" cy="8" rx="6.5" ry="4.5" fill="none" stroke="#000000" '
                              f'stroke-width="{W}"/>'
                              + '<ellipse cx="8" cy="7.6" rx="2.6" ry="1.4" fill="none" stroke="#000000" '
                              f'stroke-width="{W}"/>'),
    'editor_3dobject_cone': ('A cone on its round base.',
                             s('M8 1.5 L2.2 12 M8 1.5 L13.8 12')
                             + '<ellipse cx="8" cy="12" rx="5.8" ry="2.2" fill="none" stroke="#000000" '
                             f'stroke-width="{W}"/>'),
    'editor_3dobject_teapot': ('A teapot with its spout and handle.',
                               s('M4 6.5 H12 C12.5 10 11.5 13 8 13 C4.5 13 3.5 10 4 6.5 Z M6.5 6.5 C6.5 4.5 9.5 4.5 9.5 6.5 '
                                 'M12 8 C14.5 7.5 14.5 11 11.6 11 M4.2 9 L1.5 6')),
    'editor_3dobject_badge': ('A round badge with its raised face.',
                              circle(8, 8, 6.2) + circle(8, 8, 3.6, w=1.0)),
    'editor_3dobject_square': ('A square tile with a thick edge.',
                               rect(2.5, 2.5, 10, 10, rx=1) + s('M12.5 4 L14 5.2 V14 H5.2 L4 12.5 M12.5 12.5 L14 14', 1.0)),
    # ---- the 3D plane panel's sheets ----
    'editor_3dplane_curling01': ('A page with two corners curled.',
                                 s('M5 1.5 H13.5 V11 L11 14.5 H2.5 V4 Z') + f('M2.5 4 L5 1.5 L5.4 4.4 Z')
                                 + f('M13.5 11 L11 14.5 L10.6 11.4 Z')),
    'editor_3dplane_curling02': ('A page rolled in at both sides.',
                                 s('M4 2.5 H12 M4 13.5 H12 M4 2.5 C1 2.5 1 6 3.2 6 M4 13.5 C1 13.5 1 10 3.2 10 '
                                   'M3.2 6 V10 M12 2.5 C15 2.5 15 6 12.8 6 M12 13.5 C15 13.5 15 10 12.8 10 M12.8 6 V10')),
    'editor_3dplane_wave': ('A page in waves.',
                            s('M1.5 4 C4 1.5 6 6.5 8 4 C10 1.5 12 6.5 14.5 4 M1.5 12 C4 9.5 6 14.5 8 12 '
                              'C10 9.5 12 14.5 14.5 12 M1.5 4 V12 M14.5 4 V12')),
    'editor_3dplane_bend': ('A page bent round towards the viewer.',
                            s('M2 3 C5 5 11 5 14 3 M2 13 C5 15 11 15 14 13 M2 3 V13 M14 3 V13')),
    'editor_3dplane_dome': ('A page bulging in its middle.',
                            s('M2.5 3 C5 1.5 11 1.5 13.5 3 C15 6 15 10 13.5 13 C11 14.5 5 14.5 2.5 13 '
                              'C1 10 1 6 2.5 3 Z') + circle(8, 8, 2.2, w=1.0)),
    'editor_3dplane_fold01': ('A page folded in a zigzag.',
                              s('M1.5 4 L5.5 2.5 L10.5 4 L14.5 2.5 V12 L10.5 13.5 L5.5 12 L1.5 13.5 Z '
                                'M5.5 2.5 V12 M10.5 4 V13.5')),
    'editor_3dplane_fold02': ('A page with both sides folded towards the viewer.',
                              s('M5 3 H11 V13 H5 Z M5 3 L1.5 4.5 V14.5 L5 13 M11 3 L14.5 4.5 V14.5 L11 13')),
    # ---- the decoration's borders page ----
    'editor_border_round': ('A picture with rounded corners.', rect(2, 3, 12, 10, True, rx=3)),
    'editor_border_roundshadow': ('A picture with rounded corners over its shadow.',
                                  shade(rect(3.5, 4.5, 11, 9, True, rx=2.6)) + rect(1.5, 2.5, 11, 9, True, rx=2.6)),
    'editor_border_shadow': ('A picture over its shadow.',
                             shade(rect(3.5, 4.5, 11, 9, True)) + rect(1.5, 2.5, 11, 9, True)),
    'editor_border_margin': ('A picture with room round it.',
                             rect(1.5, 2.5, 13, 11, sw=1.0) + rect(4, 5, 8, 6, True)),
    'editor_border_marginround': ('A picture with rounded corners and room round it.',
                                  rect(1.5, 2.5, 13, 11, sw=1.0) + rect(4, 5, 8, 6, True, rx=1.8)),
    'editor_border_roundstroke': ('A picture with rounded corners and a line round it.',
                                  rect(2.5, 3.5, 11, 9, sw=2.0, rx=2.6) + rect(5, 6, 6, 4, True, rx=1)),
    'editor_border_roundstrokeshadow': ('A picture with rounded corners and a line round it, over its shadow.',
                                        shade(rect(3.5, 4.5, 11, 9, True, rx=2.6))
                                        + rect(2, 3, 10, 8, sw=2.0, rx=2.4) + rect(4.5, 5.5, 5, 3, True, rx=0.8)),
    'editor_border_strokeshadow': ('A picture with a line round it, over its shadow.',
                                   shade(rect(3.5, 4.5, 11, 9, True)) + rect(2, 3, 10, 8, sw=2.0)
                                   + rect(4.5, 5.5, 5, 3, True)),
    'editor_border_circlestroke': ('A picture cut to a circle with a line round it.',
                                   circle(8, 8, 5.6, w=2.0) + circle(8, 8, 2.8, True)),
    'editor_border_circlestrokeshadow': ('A picture cut to a circle with a line round it, over its shadow.',
                                         shade(circle(9.3, 9.3, 5.8, True)) + circle(7.3, 7.3, 5, w=2.0)
                                         + circle(7.3, 7.3, 2.4, True)),
    'editor_switch_pixel_percent': ('A per cent sign: sizes in per cent, or in pixels when off.',
                                    circle(4.6, 4.6, 2) + circle(11.4, 11.4, 2) + s('M12.5 3.5 L3.5 12.5', 1.4)),
    'editor_margin_nsew': ('A picture framed by a margin on all four sides.',
                           rect(2.5, 2.5, 11, 11, sw=1.0) + rect(5.5, 5.5, 5, 5, fill=True)),
    'editor_round': ('A corner rounded off.', s('M3 13.5 V9 A6 6 0 0 1 9 3 H13.5', 1.6)),
    'editor_sync': ('Two links of a chain: the four sides move together.',
                    s('M7 9 L9 7') + s('M6.2 7.4 L4.6 9 A2.3 2.3 0 0 0 7.9 12.3 L9.5 10.7')
                    + s('M9.8 8.6 L11.4 7 A2.3 2.3 0 0 0 8.1 3.7 L6.5 5.3')),
    'editor_border_roundtype': ('A corner cut off by a straight line.',
                                s('M2.5 13.5 V7.5 L8.5 2.5 H13.5', 1.6)),
    'editor_switch_circle': ('A circle in a square: a circle, or an ellipse when off.',
                             rect(2, 2, 12, 12, sw=1.0) + circle(8, 8, 4.2, w=1.5)),
    # ---- the object style groups and the favourites list ----
    'editor_favorite': ('A five-pointed star.',
                        s('M8 2 L9.8 5.9 L14 6.3 L10.8 9.1 L11.8 13.3 L8 11.1 L4.2 13.3 L5.2 9.1 L2 6.3 '
                          'L6.2 5.9 Z', 1.2)),
    'editor_switch_text_outline': ('A letter T drawn as its outline only.',
                                   s('M2.5 2.5 H13.5 V5.5 H9.5 V13.5 H6.5 V5.5 H2.5 Z', 1.1)),
    'common_itemup': ('An arrow up: move the entry one place up.', s('M8 13 V3 M4 7 L8 3 L12 7', 1.5)),
    'common_itemdn': ('An arrow down: move the entry one place down.', s('M8 3 V13 M4 9 L8 13 L12 9', 1.5)),
    'common_add': ('A plus sign in a circle.', circle(8, 8, 6) + s('M8 5 V11 M5 8 H11', 1.4)),
    'common_merge': ('Two layers pressed into one.',
                     s('M3 3.5 H13 M3 6.5 H13', 1.2) + s('M8 8 V13.5 M5.5 11 L8 13.5 L10.5 11', 1.4)),
    # ---- the object dialog: text styles, alignment and the command row ----
    'text_font_bold': ('A heavy letter B.',
                       f('M4 2.5 H8.6 A3 3 0 0 1 10.4 7.8 A3.2 3.2 0 0 1 8.9 13.5 H4 Z '
                         'M6.4 4.5 V7 H8.3 A1.25 1.25 0 0 0 8.3 4.5 Z M6.4 9 V11.5 H8.6 A1.25 1.25 0 0 0 8.6 9 Z')),
    'text_font_italic': ('A slanted letter I.', s('M7 2.5 H12 M4 13.5 H9 M9.5 2.5 L6.5 13.5', 1.4)),
    'text_font_underline': ('A letter U over a line.',
                            s('M4.5 2.5 V7.5 A3.5 3.5 0 0 0 11.5 7.5 V2.5', 1.4) + s('M3 14 H13', 1.3)),
    'text_font_strikethrough': ('A letter S struck through.',
                                s('M11.5 4 A3.5 2.2 0 1 0 8 6.9 A3.5 2.3 0 1 1 4.5 11.6', 1.3)
                                + s('M2.5 8 H13.5', 1.3)),
    'text_align_left': ('Lines set flush left.', s('M2.5 3.5 H13.5 M2.5 6.5 H9.5 M2.5 9.5 H13.5 M2.5 12.5 H8.5')),
    'text_align_center': ('Lines set centred.', s('M2.5 3.5 H13.5 M4.5 6.5 H11.5 M2.5 9.5 H13.5 M5 12.5 H11')),
    'text_align_right': ('Lines set flush right.', s('M2.5 3.5 H13.5 M6.5 6.5 H13.5 M2.5 9.5 H13.5 M7.5 12.5 H13.5')),
    'object_layer_duplicate': ('Two overlapping sheets: a copy of the object.',
                               rect(2.5, 2.5, 8, 8, sw=1.1) + rect(5.5, 5.5, 8, 8, True, rx=0.5)),
    'object_merge': ('Three stacked objects pressed down into the photo.',
                     rect(3.5, 2, 6, 4, sw=1.1) + rect(6.5, 4.5, 6, 4, sw=1.1)
                     + s('M8 9.5 V12 M6.2 10.6 L8 12.4 L9.8 10.6', 1.2) + rect(2, 13, 12, 1.6, True)),
}


# Pictures drawn in colour (the icon buttons show them as they are, stretched):
# <name>_nor.svg, 120 x 90.
PICTURES = {
    'object_merge_clip': ('The photo with two objects cut off at its edges.',
                          '<rect x="10" y="10" width="100" height="70" rx="3" fill="#9cc3e6"/>'
                          '<path d="M10 62 L40 40 L62 56 L84 34 L110 54 V80 H10 Z" fill="#5a8f5a"/>'
                          '<rect x="10" y="18" width="26" height="20" fill="#f0a030"/>'
                          '<path d="M110 60 A10 10 0 0 0 110 80 Z" fill="#e05050"/>'
                          '<rect x="10" y="10" width="100" height="70" rx="3" fill="none" stroke="#3a3f47" '
                          'stroke-width="2"/>'),
    'object_merge_expand': ('The canvas grown round the photo so that both objects fit.',
                            '<rect x="2" y="4" width="116" height="82" rx="3" fill="#ffffff" stroke="#3a3f47" '
                            'stroke-width="1.5" stroke-dasharray="4 3"/>'
                            '<rect x="12" y="12" width="90" height="62" rx="3" fill="#9cc3e6"/>'
                            '<path d="M12 58 L38 38 L58 52 L80 32 L102 50 V74 H12 Z" fill="#5a8f5a"/>'
                            '<rect x="4" y="8" width="26" height="20" fill="#f0a030"/>'
                            '<circle cx="104" cy="72" r="10" fill="#e05050"/>'),
}


def write_glyphs(icons):
    """Writes each glyph {name: (comment, body)} as <name>_ico.svg into OUT."""
    os.makedirs(OUT, exist_ok=True)
    for name, (comment, body) in sorted(icons.items()):
        svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">\n'
               f'  <!-- {comment} -->\n  {body}\n</svg>\n')
        with open(os.path.join(OUT, name + '_ico.svg'), 'w', encoding='utf-8') as out:
            out.write(svg)
    print(f'{len(icons)} glyphs written to {OUT}')


def write_pictures(pictures):
    """Writes each picture {name: (comment, body)} as <name>_nor.svg into OUT."""
    os.makedirs(OUT, exist_ok=True)
    for name, (comment, body) in sorted(pictures.items()):
        svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="120" height="90" viewBox="0 0 120 90">\n'
               f'  <!-- {comment} -->\n  {body}\n</svg>\n')
        with open(os.path.join(OUT, name + '_nor.svg'), 'w', encoding='utf-8') as out:
            out.write(svg)
    print(f'{len(pictures)} pictures written to {OUT}')


def main():
    write_glyphs(ICONS)
    write_pictures(PICTURES)


if __name__ == '__main__':
    main()
