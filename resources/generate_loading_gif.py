#!/usr/bin/env python3
"""Writes the loading spinner of the image views, "common_progress_loading02.gif" and
its "@2x" variant, and the same at 32 pixels for the upload dialog,
"common_progress_loading.gif" with its "@2x", under res/themes/basic/: twelve spokes on a dark rounded badge,
the bright spoke stepping round once per twelve frames. GIF keeps only on-off
transparency, so the spokes are blended onto the badge here and only the badge's
outside is transparent, which reads on light and dark backgrounds alike. Drawn from
simple shapes with an encoder of our own; run it again after a change."""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "res", "themes", "basic")

SIZE = 40           # logical size in pixels
FRAMES = 12
DELAY_CS = 8        # per frame, in hundredths of a second
BADGE = (48, 48, 48)
SPOKE = (255, 255, 255)
SAMPLES = 4         # per axis, for the edges


def badge_coverage(x, y, size, radius):
    """How much of the point lies inside the rounded square (0 or 1)."""
    r = radius
    cx = min(max(x, r), size - r)
    cy = min(max(y, r), size - r)
    return 1.0 if (x - cx) ** 2 + (y - cy) ** 2 <= r * r else 0.0


def spoke_alpha(x, y, size, frame):
    """The brightness of the spokes at a point: each spoke is a rounded bar; the
    one at the frame's position is brightest, the ones behind it fade."""
    c = size / 2.0
    inner, outer, half_width = size * 0.20, size * 0.36, size * 0.045
    best = 0.0
    for k in range(FRAMES):
        angle = 2 * math.pi * k / FRAMES - math.pi / 2
        ux, uy = math.cos(angle), math.sin(angle)
        px, py = x - c, y - c
        t = max(inner, min(outer, px * ux + py * uy))
        dx, dy = px - t * ux, py - t * uy
        if dx * dx + dy * dy <= half_width * half_width:
            age = (frame - k) % FRAMES
            best = max(best, 1.0 - age / FRAMES * 0.85)
    return best


def render(size, frame):
    """Rows of palette indices: 0 transparent, 1 + grey level otherwise."""
    radius = size * 0.2
    rows = []
    for j in range(size):
        row = []
        for i in range(size):
            inside = 0.0
            value = 0.0
            for sj in range(SAMPLES):
                for si in range(SAMPLES):
                    x = i + (si + 0.5) / SAMPLES
                    y = j + (sj + 0.5) / SAMPLES
                    if badge_coverage(x, y, size, radius):
                        inside += 1
                        a = spoke_alpha(x, y, size, frame)
                        value += BADGE[0] + (SPOKE[0] - BADGE[0]) * a
            if inside < SAMPLES * SAMPLES / 2:
                row.append(0)
            else:
                grey = int(round(value / inside))
                row.append(1 + min(254, max(0, grey)))
        rows.append(row)
    return rows


def pack_codes(codes, min_code_size):
    """GIF picture data: the code size, then the (code, width) pairs packed from the
    lowest bit into sub-blocks of at most 255 bytes, then the terminator."""
    out, bits, nbits = bytearray(), 0, 0
    for code, width in codes:
        bits |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        out.append(bits & 0xFF)
    blocks = bytearray([min_code_size])
    for k in range(0, len(out), 255):
        chunk = out[k:k + 255]
        blocks.append(len(chunk))
        blocks += chunk
    blocks.append(0)
    return bytes(blocks)


def lzw(indices, min_code_size=8):
    """GIF's variable-width LZW, packed into 255-byte sub-blocks."""
    clear = 1 << min_code_size
    end = clear + 1
    table = {bytes([i]): i for i in range(clear)}
    next_code = end + 1
    width = min_code_size + 1
    codes = []

    def emit(code):
        codes.append((code, width))

    emit(clear)
    word = b""
    for index in indices:
        candidate = word + bytes([index])
        if candidate in table:
            word = candidate
            continue
        emit(table[word])
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        else:
            emit(clear)
            table = {bytes([i]): i for i in range(clear)}
            next_code = end + 1
            width = min_code_size + 1
        word = bytes([index])
    if word:
        emit(table[word])
    emit(end)
    return pack_codes(codes, min_code_size)


def encode_gif(path, size, palette, frames, delay_cs, min_code_size=8):
    """Writes a looping GIF of square frames (lists of palette indices, row by row)
    with the palette (a power of two of (r, g, b) entries); index 0 is transparent
    and every frame is disposed back to the background."""
    data = bytearray(b"GIF89a")
    depth = max(len(palette).bit_length() - 1, 1)
    data += struct.pack("<HHBBB", size, size, 0xF0 | (depth - 1), 0, 0)  # global table
    for r, g, b in palette:
        data += bytes([r, g, b])
    data += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for pixels in frames:
        # Graphic control: dispose to background, transparent index 0.
        data += b"\x21\xF9\x04" + struct.pack("<BHBB", 0x09, delay_cs, 0, 0)
        data += b"\x2C" + struct.pack("<HHHHB", 0, 0, size, size, 0)
        data += lzw(pixels, min_code_size)
    data += b"\x3B"
    with open(path, "wb") as f:
        f.write(data)


def write_gif(path, size):
    palette = [(0, 0, 0)] + [(level, level, level) for level in range(255)]
    frames = ([p for row in render(size, frame) for p in row] for frame in range(FRAMES))
    encode_gif(path, size, palette, frames, DELAY_CS)


def main():
    os.makedirs(OUT, exist_ok=True)
    write_gif(os.path.join(OUT, "common_progress_loading02.gif"), SIZE)
    write_gif(os.path.join(OUT, "common_progress_loading02@2x.gif"), SIZE * 2)
    # The busy mark of the upload dialog, shown at 32 pixels.
    write_gif(os.path.join(OUT, "common_progress_loading.gif"), 32)
    write_gif(os.path.join(OUT, "common_progress_loading@2x.gif"), 64)


if __name__ == "__main__":
    main()
