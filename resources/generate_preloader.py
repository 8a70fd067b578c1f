#!/usr/bin/env python3
"""Writes res/themes/basic/editor_preloader.gif, the spinning indicator that the
editor shows while a tool computes: twelve dots on a ring, the leading one in the
accent colour, the trailing ones smaller and greyer. Drawn here, encoded by the
small GIF writer below; run it again after a change."""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "res", "themes", "basic", "editor_preloader.gif")

SIZE = 36
DOTS = 12
FRAMES = 12
DELAY_CS = 7          # hundredths of a second per frame
RING = 12.5           # radius of the ring of dots
ACCENT = (44, 123, 229)
GREY = (140, 140, 140)
SAMPLES = 4           # supersampling per axis; a pixel is set when half of it is covered


def palette():
    # Index 0 is transparent; then the dot colours from accent to grey.
    colours = [(0, 0, 0)]
    for i in range(DOTS):
        t = i / (DOTS - 1)
        colours.append(tuple(round(a + (g - a) * t) for a, g in zip(ACCENT, GREY)))
    while len(colours) < 16:
        colours.append((0, 0, 0))
    return colours


def frame(step):
    pixels = [0] * (SIZE * SIZE)
    c = SIZE / 2
    for k in range(DOTS):
        # Dot k trails the leading dot by k places.
        angle = 2 * math.pi * ((step - k) % DOTS) / DOTS - math.pi / 2
        cx = c + RING * math.cos(angle)
        cy = c + RING * math.sin(angle)
        r = 3.4 - 1.6 * k / (DOTS - 1)
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if not (0 <= x < SIZE and 0 <= y < SIZE):
                    continue
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        px = x + (sx + 0.5) / SAMPLES
                        py = y + (sy + 0.5) / SAMPLES
                        if (px - cx) ** 2 + (py - cy) ** 2 <= r * r:
                            hits += 1
                if hits * 2 >= SAMPLES * SAMPLES and pixels[y * SIZE + x] == 0:
                    pixels[y * SIZE + x] = k + 1
    return pixels


def lzw(indices, min_code_size):
    clear = 1 << min_code_size
    end = clear + 1
    table = {(i,): i for i in range(clear)}
    next_code = end + 1
    width = min_code_size + 1
    out = bytearray()
    bits = 0
    nbits = 0

    def emit(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    emit(clear)
    current = (indices[0],)
    for index in indices[1:]:
        candidate = current + (index,)
        if candidate in table:
            current = candidate
            continue
        emit(table[current])
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        else:
            emit(clear)
            table = {(i,): i for i in range(clear)}
            next_code = end + 1
            width = min_code_size + 1
        current = (index,)
    emit(table[current])
    emit(end)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def main():
    colours = palette()
    gif = bytearray(b"GIF89a")
    # Logical screen with a global table of 16 colours.
    gif += struct.pack("<HHBBB", SIZE, SIZE, 0xF3, 0, 0)
    for r, g, b in colours:
        gif += bytes((r, g, b))
    # Loop for ever.
    gif += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for step in range(FRAMES):
        # Disposal 2 (back to the transparent background), colour 0 transparent.
        gif += struct.pack("<BBBBHBB", 0x21, 0xF9, 4, 0x09, DELAY_CS, 0, 0)
        gif += struct.pack("<BHHHHB", 0x2C, 0, 0, SIZE, SIZE, 0)
        gif.append(4)
        gif += blocks(lzw(frame(step), 4))
    gif.append(0x3B)
    with open(OUT, "wb") as f:
        f.write(gif)


if __name__ == "__main__":
    main()
