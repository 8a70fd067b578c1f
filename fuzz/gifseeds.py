#!/usr/bin/env python3
"""Writes GIFs of hostile shapes, made here from nothing, as fuzz seeds or as files to
open in the tabs.

usage: fuzz/gifseeds.py seeds|files <folder>

The shapes: a few hundred bytes naming a 16384 x 16384 screen; a few kilobytes of 300
one-pixel frames on a 4000 x 4000 screen; a frame whose picture data are only clear
codes (64 KiB of them; 5 and 20 MB among the files); and a frame whose clear codes are
each followed by one pixel. Seeds take the fuzz target's first byte (its frame bound)
in front; files are the plain GIFs.
"""
import os
import struct
import sys

# The packing of codes into a frame's picture data is the resource GIFs' own.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources"))
from generate_loading_gif import pack_codes  # noqa: E402


def screen(width, height, colors=256):
    bits = max(1, (colors - 1).bit_length())
    head = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80 | (bits - 1), 0, 0)
    table = bytearray()
    for k in range(1 << bits):
        table += bytes([k & 255, (k * 7) & 255, 255 - (k & 255)])
    return head + bytes(table)


def control(delay=4, disposal=1):
    return b"\x21\xf9\x04" + bytes([disposal << 2]) + struct.pack("<H", delay) + b"\x00\x00"


def descriptor(left, top, width, height):
    return b"\x2c" + struct.pack("<HHHHB", left, top, width, height, 0)


def dot(index, min_code_size=2):
    """One pixel: clear, the pixel, end."""
    clear = 1 << min_code_size
    width = min_code_size + 1
    return pack_codes([(clear, width), (index, width), (clear + 1, width)], min_code_size)


def huge_screen():
    # A 16384 x 16384 screen with a full palette and a few dots on it.
    out = screen(16384, 16384)
    for k in range(3):
        out += control() + descriptor(8000 + k, 8000 + k, 1, 1) + dot(k % 4, 8)
    return out + b";"


def many_frames():
    # 300 one-pixel frames on a 4000 x 4000 screen, each at its own place.
    out = screen(4000, 4000, 4)
    for k in range(300):
        out += control() + descriptor(k * 13, k * 13, 1, 1) + dot(k % 4)
    return out + b";"


def clear_codes(size):
    # A 64 x 64 frame whose size bytes of picture data are clear codes alone (9 bits
    # each with a code size of 8), no end code.
    count = size * 8 // 9
    data = pack_codes([(256, 9)] * count, 8)
    return screen(64, 64) + control() + descriptor(0, 0, 64, 64) + data + b";"


def clear_pixel_pairs(pairs):
    # A frame as wide as the pairs whose every pixel follows a clear code of its own.
    data = pack_codes([(256, 9), (7, 9)] * pairs + [(257, 9)], 8)
    return screen(pairs, 1) + control() + descriptor(0, 0, pairs, 1) + data + b";"


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("seeds", "files"):
        print(__doc__)
        return 1
    full = sys.argv[1] == "files"
    folder = sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    shapes = {
        "screen-16384.gif": huge_screen(),
        "frames-300-on-4000.gif": many_frames(),
        "clear-codes-64k.gif": clear_codes(64 * 1024),
        "clear-pixel-pairs.gif": clear_pixel_pairs(4096),
    }
    if full:
        shapes["clear-codes-5m.gif"] = clear_codes(5 * 1000 * 1000)
        shapes["clear-codes-20m.gif"] = clear_codes(20 * 1000 * 1000)
    for name, data in shapes.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data if full else b"\x0f" + data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
