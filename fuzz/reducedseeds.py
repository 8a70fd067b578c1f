#!/usr/bin/env python3
"""Writes the seeds of the reduced reads: files whose picture is read smaller than
it is stored, each through the reader of its format, made here from nothing (the
WebP frame is one vips encodes).

usage: fuzz/reducedseeds.py <fuzz/seeds folder>

fuzz_imagemem takes a first byte of 3 (a box of 1 x 300, which reduces each of
them) in front: PNGs of every row layout (plain, interlaced, a palette with
transparency, 16-bit grey with alpha, 16-bit RGB with a transparent colour, a
gamma), a still and an animated WebP, GIFs of two frames and of one interlaced
frame, and a TIFF in strips; a first byte of 0 (the full read) for the PNGs of a
transparent colour and of a gamma and for GIFs interlaced or cut inside their
frame; a first byte of 4 (the previews' stream read within a byte budget of 2 MB)
for an interlaced PNG whose sums take a coarser grid, a GIF, and pictures whose
reduced read the budget refuses or holds to it: a progressive JPEG of 4096 x 4096
cut inside its first scan, a JPEG of a scan for each component, a lossless WebP of
16383 x 16383 in a few dozen bytes, and the WebP still and animation; and pictures
stored in an RGB profile of tables (lut16Type, a grid of 3 points a side) with the
first bytes 3 and 4: a progressive JPEG with the profile in two ICC chunks, a PNG
with it in its "iCCP" chunk and a WebP still with it in its "ICCP" chunk.
fuzz_embeddedreader takes a first byte of 1 (a ".png" name and a budget of 4096
pixels) or 4 (".lvqprj"): an animated WebP of a 2048 x 2048 canvas under a PNG name,
a flat PNG of 3000 x 3000 in small image chunks, a project whose thumbnail entry is a
PNG of 300 x 300, and a project whose information states 16 x 16 over a picture entry
of 3000 x 3000. fuzz_rowreaders takes a first byte naming the
reader and a reduced read (4 for TIFF, 5 for BMP, 6 for PSD): TIFFs in tiles, in
planes, of 16 bits with alpha; BMPs of run-length rows (8 and 4 bits, with a jump),
bit fields with alpha and top-down rows; PSDs of run-length and raw planes.
fuzz_rowreaders, fuzz_imagemem, fuzz_psd, fuzz_gifanimation and fuzz_lvqimage also
take inputs of a few hundred bytes whose repeated slice makes a file of many
megabytes (long_inputs; fuzz/FuzzStream.h).
"""
import io
import os
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

# The packing of codes into a frame's picture data is the resource GIFs' own.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources"))
from generate_loading_gif import lzw, pack_codes  # noqa: E402


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, colour_type, depth, rows, interlaced=False, extra=b"", chunk=0):
    header = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 1 if interlaced else 0)
    stream = zlib.compress(rows, 9)
    step = chunk or len(stream)
    data = b"".join(png_chunk(b"IDAT", stream[at:at + step]) for at in range(0, len(stream), step))
    return b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + extra + data + png_chunk(b"IEND", b"")


def samples(width, height, channels, depth):
    """Rows of varied samples, each with filter byte 0 (for an interlaced file the
    passes are taken as one run of rows of the whole width: the fuzzer only needs a
    stream of the right shape to start from)."""
    out = bytearray()
    bytes_per_sample = 2 if depth == 16 else 1
    for y in range(height):
        out.append(0)
        for x in range(width):
            for c in range(channels):
                v = (x * 7 + y * 3 + c * 61) & 255
                out += bytes([v]) * bytes_per_sample
    return bytes(out)


def adam7_rows(width, height, channels):
    """The seven passes of an interlaced 8-bit file, each row with filter byte 0."""
    starts = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    out = bytearray()
    for x0, y0, dx, dy in starts:
        columns = len(range(x0, width, dx))
        if columns == 0:
            continue
        for y in range(y0, height, dy):
            out.append(0)
            for x in range(x0, width, dx):
                for c in range(channels):
                    out.append((x * 5 + y * 9 + c * 40) & 255)
    return bytes(out)


def flat_rows(width, height):
    return (b"\x00" + b"\x00" * (3 * width)) * height


def webp_still(side):
    """A lossless WebP of side x side pixels, by vips; None without vips."""
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "in.png")
        target = os.path.join(tmp, "out.webp")
        rows = samples(side, side, 4, 8)
        with open(source, "wb") as f:
            f.write(png(side, side, 6, 8, rows))
        try:
            subprocess.run(["vips", "copy", source, target + "[lossless]"], check=True, capture_output=True)
        except (OSError, subprocess.CalledProcessError):
            return None
        with open(target, "rb") as f:
            return f.read()


def riff_chunk(kind, data):
    return kind + struct.pack("<I", len(data)) + data + (b"\x00" if len(data) % 2 else b"")


def u24(value):
    return struct.pack("<I", value)[:3]


def webp_animation(still, canvas, frames):
    """Frames of the still's bitstream on a canvas of canvas x canvas pixels."""
    # The picture's chunks of the still (its alpha and bitstream), without its
    # extended header and metadata.
    bitstream = b""
    at = 12
    while at + 8 <= len(still):
        kind = still[at:at + 4]
        length = struct.unpack("<I", still[at + 4:at + 8])[0]
        if kind in (b"ALPH", b"VP8 ", b"VP8L"):
            bitstream += still[at:at + 8 + length + (length & 1)]
        at += 8 + length + (length & 1)
    side = 64
    vp8x = bytes([0x12, 0, 0, 0]) + u24(canvas - 1) + u24(canvas - 1)
    body = b"WEBP" + riff_chunk(b"VP8X", vp8x) + riff_chunk(b"ANIM", struct.pack("<IH", 0, 0))
    for k in range(frames):
        x = (k * side) % max(side, canvas - side)
        frame = u24(x // 2) + u24(0) + u24(side - 1) + u24(side - 1) + u24(100) + bytes([0x02])
        body += riff_chunk(b"ANMF", frame + bitstream)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def gif_two_frames():
    head = b"GIF89a" + struct.pack("<HHBBB", 400, 300, 0x81, 0, 0) + bytes([255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0])
    frames = b""
    for k in range(2):
        # A 2 x 2 frame of colour 1, each pixel after a clear code of its own.
        frames += b"\x21\xf9\x04\x04\x0a\x00\x00\x00"
        frames += b"\x2c" + struct.pack("<HHHHB", k * 50, k * 40, 2, 2, 0)
        frames += pack_codes([(4, 3), (1, 3)] * 4 + [(5, 3)], 2)
    return head + frames + b";"


def gif_interlaced(width, height):
    """One interlaced frame of a 256-colour palette, its rows stored pass by pass."""
    head = b"GIF89a" + struct.pack("<HHBBB", width, height, 0xF7, 0, 0)
    head += b"".join(bytes([k, (k * 7) & 255, 255 - k]) for k in range(256))
    rows = [y for start, step in ((0, 8), (4, 8), (2, 4), (1, 2)) for y in range(start, height, step)]
    indices = [(x // 3 + y * 5) & 255 for y in rows for x in range(width)]
    frame = b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0x40) + lzw(indices, 8)
    return head + frame + b";"


def tiff_strips(width, height, rows_per_strip):
    """An uncompressed 8-bit RGB TIFF (little-endian) in strips of rows_per_strip rows."""
    pixels = samples(width, height, 3, 8)
    rows = [pixels[y * (1 + 3 * width) + 1:(y + 1) * (1 + 3 * width)] for y in range(height)]
    strips = [b"".join(rows[y:y + rows_per_strip]) for y in range(0, height, rows_per_strip)]
    entries = 10
    ifd_size = 2 + entries * 12 + 4
    bits_at = 8 + ifd_size
    offsets_at = bits_at + 6
    counts_at = offsets_at + 4 * len(strips)
    data_at = counts_at + 4 * len(strips)
    offsets, at = [], data_at
    for strip in strips:
        offsets.append(at)
        at += len(strip)

    def entry(tag, kind, count, value):
        return struct.pack("<HHII", tag, kind, count, value)

    ifd = struct.pack("<H", entries)
    ifd += entry(256, 4, 1, width) + entry(257, 4, 1, height) + entry(258, 3, 3, bits_at)
    ifd += entry(259, 3, 1, 1) + entry(262, 3, 1, 2) + entry(273, 4, len(strips), offsets_at)
    ifd += entry(277, 3, 1, 3) + entry(278, 4, 1, rows_per_strip) + entry(279, 4, len(strips), counts_at)
    ifd += entry(284, 3, 1, 1) + struct.pack("<I", 0)
    out = b"II*\x00" + struct.pack("<I", 8) + ifd + struct.pack("<HHH", 8, 8, 8)
    out += b"".join(struct.pack("<I", o) for o in offsets) + b"".join(struct.pack("<I", len(x)) for x in strips)
    return out + b"".join(strips)


def tiff(width, height, samples_per_pixel, bits, planar=False, tile=0, rows_per_strip=0, alpha=False):
    """An uncompressed little-endian TIFF, grey or RGB with an unassociated alpha when
    asked, in strips (each plane its own when planar) or in square tiles."""
    step = bits // 8
    planes = samples_per_pixel if planar else 1
    per = 1 if planar else samples_per_pixel

    def sample(x, y, c):
        v = (x * 7 + y * 3 + c * 61) & 255
        return bytes([v]) * step

    units = []
    for p in range(planes):
        if tile:
            for ty in range(0, height, tile):
                for tx in range(0, width, tile):
                    units.append(b"".join(sample(tx + x, ty + y, p if planar else c)
                                          for y in range(tile) for x in range(tile) for c in range(per)))
        else:
            rows = rows_per_strip or height
            for top in range(0, height, rows):
                units.append(b"".join(sample(x, y, p if planar else c)
                                      for y in range(top, min(height, top + rows))
                                      for x in range(width) for c in range(per)))
    tags = [(256, 4, [width]), (257, 4, [height]), (258, 3, [bits] * samples_per_pixel), (259, 3, [1]),
            (262, 3, [2 if samples_per_pixel >= 3 else 1]), (277, 3, [samples_per_pixel]),
            (284, 3, [2 if planar else 1])]
    if alpha:
        tags.append((338, 3, [2]))
    if tile:
        tags += [(322, 4, [tile]), (323, 4, [tile]), (324, 4, None), (325, 4, [len(u) for u in units])]
    else:
        tags += [(273, 4, None), (278, 4, [rows_per_strip or height]), (279, 4, [len(u) for u in units])]
    tags.sort()
    ifd_size = 2 + 12 * len(tags) + 4
    extra_at = 8 + ifd_size
    arrays = bytearray()
    def outside(kind, values):
        size = (len(units) if values is None else len(values)) * (4 if kind == 4 else 2)
        return size if size > 4 else 0

    data_at = extra_at + sum(outside(k, v) for _, k, v in tags)
    offsets = []
    at = data_at
    for u in units:
        offsets.append(at)
        at += len(u)
    ifd = struct.pack("<H", len(tags))
    for tag, kind, values in tags:
        values = offsets if values is None else values
        packed = b"".join(struct.pack("<I" if kind == 4 else "<H", v) for v in values)
        if len(packed) > 4:
            ifd += struct.pack("<HHII", tag, kind, len(values), extra_at + len(arrays))
            arrays += packed
        else:
            ifd += struct.pack("<HHI", tag, kind, len(values)) + packed.ljust(4, b"\0")
    out = b"II*\x00" + struct.pack("<I", 8) + ifd + struct.pack("<I", 0) + bytes(arrays)
    return out + b"".join(units)


def bmp(width, height, bits, compression, data, masks=None, top_down=False):
    """A BMP of a 40-byte header (124 with bit fields) and a palette of 1 << bits
    colours for the depths up to 8."""
    info_size = 124 if masks else 40
    colours = 1 << bits if bits <= 8 else 0
    info = struct.pack("<IiiHHIIiiII", info_size, width, -height if top_down else height, 1, bits, compression,
                       len(data), 2835, 2835, colours, 0)
    if masks:
        info += struct.pack("<IIII", *masks)
        info = info.ljust(info_size, b"\0")
    table = b"".join(bytes([(k * 37) & 255, 255 - (k & 255), (k * 101) & 255, 0]) for k in range(colours))
    offset = 14 + len(info) + len(table)
    return b"BM" + struct.pack("<III", offset + len(data), 0, offset) + info + table + data


def psd(width, height, channels, compression, layer_count=0):
    """An 8-bit RGB document (RGBA when the layer count is negative) of raw or
    run-length planes, the runs a literal of each row."""
    head = b"8BPS" + struct.pack(">H", 1) + b"\0" * 6 + struct.pack(">HIIHH", channels, height, width, 8, 3)
    head += struct.pack(">I", 0) + struct.pack(">I", 0)
    if layer_count:
        head += struct.pack(">I", 4 + 2 + 4) + struct.pack(">I", 2) + struct.pack(">h", layer_count)
        head += struct.pack(">I", 0)
    else:
        head += struct.pack(">I", 0)
    rows = [bytes(((x * 7 + y * 3 + c * 61) & 255) for x in range(width)) for c in range(channels)
            for y in range(height)]
    if compression == 0:
        return head + struct.pack(">H", 0) + b"".join(rows)
    runs = [bytes([len(r) - 1]) + r for r in rows]
    return head + struct.pack(">H", 1) + b"".join(struct.pack(">H", len(r)) for r in runs) + b"".join(runs)


def project(thumbnail, picture=None, stated=300):
    info = (b'{"version": 1, "format": "lvqproject", "width": %d, "height": %d, '
            b'"image": "image.png", "thumbnail": "thumbnail.png"}' % (stated, stated))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        # A fixed time, so that the seed is the same on every run.
        for name, data in (("lvqinfo.json", info), ("image.png", picture or thumbnail),
                           ("thumbnail.png", thumbnail)):
            z.writestr(zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0)), data, zipfile.ZIP_DEFLATED)
    return out.getvalue()


def jpeg(width, height, options):
    """A JPEG of varied samples by cjpeg with the options; None without cjpeg."""
    rows = samples(width, height, 3, 8)
    pixels = b"".join(rows[y * (1 + 3 * width) + 1:(y + 1) * (1 + 3 * width)] for y in range(height))
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "in.ppm")
        with open(source, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (width, height) + pixels)
        extra = []
        if "scans" in options:
            script = os.path.join(tmp, "scans.txt")
            with open(script, "w") as f:
                f.write("0: 0 63 0 0;\n1: 0 63 0 0;\n2: 0 63 0 0;\n")
            extra = ["-scans", script]
        try:
            done = subprocess.run(["cjpeg", "-quality", "90"] + [o for o in options if o != "scans"] + extra + [source],
                                  check=True, capture_output=True)
        except (OSError, subprocess.CalledProcessError):
            return None
        return done.stdout


def cut_progressive(side):
    """A progressive JPEG whose frame header says side x side, cut inside its first scan."""
    data = bytearray(jpeg(64, 64, ["-progressive", "-sample", "2x2"]) or b"")
    frame = data.find(b"\xff\xc2")
    scan = data.find(b"\xff\xda")
    if frame < 0 or scan < 0:
        return None
    data[frame + 5:frame + 9] = struct.pack(">HH", side, side)
    return bytes(data[:scan + 2 + struct.unpack(">H", data[scan + 2:scan + 4])[0] + 40])


def lossless_webp(width, height, colour):
    """A lossless WebP of one colour whose prefix codes hold a symbol each, so that
    its pixels take no bits: a few dozen bytes whatever its size."""
    bits = []

    def put(value, count):
        bits.extend((value >> i) & 1 for i in range(count))
    put(0x2f, 8)
    put(width - 1, 14)
    put(height - 1, 14)
    put(0, 1 + 3 + 1 + 1 + 1)  # alpha hint, version, no transform, cache or meta codes
    for channel in (colour[1], colour[0], colour[2], 255):
        put(1, 1), put(0, 1), put(1, 1), put(channel, 8)
    put(1, 1), put(0, 1), put(0, 1), put(0, 1)
    data = bytes(sum(bit << i for i, bit in enumerate(bits[at:at + 8])) for at in range(0, len(bits), 8))
    return b"RIFF" + struct.pack("<I", 4 + 8 + len(data) + (len(data) & 1)) + b"WEBP" + riff_chunk(b"VP8L", data)


def table_profile():
    """An RGB printer profile whose way into Lab is a lut16Type table of 3 points a
    side, each point the Lab colour of a mix of its channels."""
    grid = 3
    identity = struct.pack(">9i", *(65536 if i % 4 == 0 else 0 for i in range(9)))
    curve = struct.pack(">2H", 0, 65535)
    points = b""
    for r in range(grid):
        for g in range(grid):
            for b in range(grid):
                light = (r * 3 + g * 6 + b) * 65280 // (10 * (grid - 1))
                points += struct.pack(">3H", light, 32896 + (r - g) * 6000, 32896 + (g - b) * 6000)
    lut = (b"mft2" + b"\0" * 4 + bytes([3, 3, grid, 0]) + identity + struct.pack(">2H", 2, 2) + curve * 3 + points
           + curve * 3)
    white = b"XYZ " + b"\0" * 4 + struct.pack(">3i", 63190, 65536, 54061)
    tags = [(b"A2B0", lut), (b"wtpt", white)]
    offset = 128 + 4 + 12 * len(tags)
    table = b""
    data = b""
    for name, body in tags:
        body += b"\0" * (-len(body) % 4)
        table += name + struct.pack(">2I", offset + len(data), len(body))
        data += body
    size = offset + len(data)
    # Size, maker, version, class, spaces, date, signature, up to the illuminant.
    header = (struct.pack(">I", size) + b"lcms" + bytes([2, 0x10, 0, 0]) + b"prtrRGB Lab " + b"\0" * 12 + b"acsp"
              + b"\0" * 28 + struct.pack(">3i", 63190, 65536, 54061) + b"\0" * 48)
    return header + struct.pack(">I", len(tags)) + table + data


def profiled_jpeg(profile):
    """A progressive JPEG with the profile in two ICC chunks after its start."""
    data = jpeg(48, 32, ["-progressive"])
    if data is None:
        return None
    half = len(profile) // 2
    chunks = b""
    for seq, piece in ((1, profile[:half]), (2, profile[half:])):
        body = b"ICC_PROFILE\0" + bytes([seq, 2]) + piece
        chunks += b"\xff\xe2" + struct.pack(">H", len(body) + 2) + body
    return data[:2] + chunks + data[2:]


def profiled_webp(still, profile):
    """The WebP still with the profile in an "ICCP" chunk, which its extended header
    announces."""
    # The lossless header after the signature byte: width and height less one.
    bits = struct.unpack("<I", still[21:25])[0]
    extended = bytes([0x20, 0, 0, 0]) + u24(bits & 0x3fff) + u24(bits >> 14 & 0x3fff)
    body = b"WEBP" + riff_chunk(b"VP8X", extended) + riff_chunk(b"ICCP", profile) + still[12:]
    return b"RIFF" + struct.pack("<I", len(body)) + body


def repeated(control, data, start, end, times):
    """An input whose bytes [start, end) of data stand times in their place, the file
    made as the target reads it (fuzz/FuzzStream.h): the first byte with bit 7 set,
    three little-endian numbers, the data."""
    return bytes([control | 0x80]) + struct.pack("<III", start, end, times) + data


def long_inputs():
    """Inputs of a few hundred bytes that stand for files of many megabytes, by target:
    run-length rows that never end (the column passes 2^31), a strip of a quarter of a
    million rows, planes of run-length rows whose counts fill 40 MB, image data of
    stored deflate blocks for 16 million pixels, a frame of 4 million pixels each after
    a clear code, and a raw project block of as many."""
    endless = b"\xff\xc8" * 64 + b"\0\x02\xff\0"
    after = b"\0\0\x05\x64\0\x01"
    # 130000 slices carry the column past 2^31 (255 columns for each run and jump).
    rle8 = bmp(16, 16, 8, 1, endless + after)
    rle4 = bmp(16, 16, 4, 2, endless + after)
    rle8_at = len(rle8) - len(endless + after)
    rle4_at = len(rle4) - len(endless + after)

    # 64 x 250000 grey bytes, one strip of 16 MB: one row, repeated.
    width, height = 64, 250000
    strip = tiff_head(width, height, width * height)
    strip_at = len(strip)
    strip += bytes(range(width))

    # A PSB of 128 x 300000 in 24 channels: the row counts (4 bytes each) and the runs
    # (one of 128 zeros a row) are one slice of two bytes, 43 MB in all.
    channels, rows = 24, 300000
    psb = b"8BPS" + struct.pack(">H", 2) + b"\0" * 6 + struct.pack(">HIIHH", channels, rows, 128, 8, 3)
    psb += struct.pack(">I", 0) + struct.pack(">I", 0) + struct.pack(">Q", 0) + struct.pack(">H", 1)
    psb_at = len(psb)
    psb += b"\x81\0"
    psb_times = channels * rows * 2 + channels * rows

    # 4096 x 4096 grey: the zlib header, then stored blocks of 1024 zero bytes, one
    # chunk repeated; the stream has no end, as a cut file's.
    side = 4096
    block = png_chunk(b"IDAT", b"\0" + struct.pack("<HH", 1024, 0xFBFF) + bytes(1024))
    stored = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 0, 0, 0, 0))
    stored += png_chunk(b"IDAT", b"\x78\x01")
    stored_at = len(stored)
    stored += block + png_chunk(b"IEND", b"")
    stored_times = (side * (side + 1)) // 1024 + 1

    # A frame of 2048 x 2048 whose pixels each follow a clear code: one sub-block of
    # 340 of them, repeated.
    gif_side = 2048
    frame = b"GIF89a" + struct.pack("<HHBBB", gif_side, gif_side, 0x81, 0, 0)
    frame += bytes([255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0])
    frame += b"\x2c" + struct.pack("<HHHHB", 0, 0, gif_side, gif_side, 0)
    frame_at = len(frame) + 1
    frame += pack_codes([(4, 3), (1, 3)] * 340, 2) + b";"
    frame_times = gif_side * gif_side // 340 + 1

    # A raw project block of 2048 x 2048, one row repeated.
    raw = b"LUMIVANDRA-IMAGE" + struct.pack(">Iqq", 6, 2048, 2048) + bytes(12)
    raw_at = len(raw)
    raw += bytes((k * 7) & 255 for k in range(2048 * 4))

    return {
        "fuzz_rowreaders": {
            "long-endless-rle8.bmp": repeated(1, rle8, rle8_at, rle8_at + len(endless), 130000),
            "long-endless-rle8-reduced.bmp": repeated(5, rle8, rle8_at, rle8_at + len(endless), 130000),
            "long-endless-rle4.bmp": repeated(1, rle4, rle4_at, rle4_at + len(endless), 130000),
            "long-strip.tif": repeated(4, strip, strip_at, strip_at + width, height),
            "long-planes.psb": repeated(6, psb, psb_at, psb_at + 2, psb_times),
        },
        "fuzz_imagemem": {
            "long-endless-rle8.bmp": repeated(0, rle8, rle8_at, rle8_at + len(endless), 130000),
            "long-stored-blocks.png": repeated(3, stored, stored_at, stored_at + len(block), stored_times),
            "long-clear-codes.gif": repeated(3, frame, frame_at, frame_at + 256, frame_times),
            "long-strip.tif": repeated(3, strip, strip_at, strip_at + width, height),
        },
        "fuzz_psd": {
            "long-planes.psb": repeated(0, psb, psb_at, psb_at + 2, psb_times),
        },
        "fuzz_gifanimation": {
            "long-clear-codes.gif": repeated(0, frame, frame_at, frame_at + 256, frame_times),
        },
        "fuzz_lvqimage": {
            "long-raw-2048.lvqimg": repeated(0, raw, raw_at, raw_at + 2048 * 4, 2048),
        },
    }


def tiff_head(width, height, strip_bytes):
    """The header and directory of an uncompressed 8-bit grey TIFF of one strip, which
    starts right after them."""
    entries = 9
    data_at = 8 + 2 + entries * 12 + 4

    def entry(tag, kind, value):
        return struct.pack("<HHII", tag, kind, 1, value)

    ifd = struct.pack("<H", entries)
    ifd += entry(256, 4, width) + entry(257, 4, height) + entry(258, 3, 8) + entry(259, 3, 1)
    ifd += entry(262, 3, 1) + entry(273, 4, data_at) + entry(277, 3, 1) + entry(278, 4, height)
    ifd += entry(279, 4, strip_bytes) + struct.pack("<I", 0)
    return b"II*\x00" + struct.pack("<I", 8) + ifd


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 1
    root = sys.argv[1]
    still = webp_still(64)
    if still is None:
        print("reducedseeds: vips is missing (package libvips-tools)")
        return 1
    trns = bytes((k * 13) & 255 for k in range(16))
    palette = b"".join(bytes([k * 16, 255 - k * 16, (k * 50) & 255]) for k in range(16))
    memory = {
        "reduced-rgb.png": png(80, 60, 2, 8, samples(80, 60, 3, 8)),
        "reduced-interlaced-rgba.png": png(37, 29, 6, 8, adam7_rows(37, 29, 4), interlaced=True),
        "reduced-palette.png": png(50, 40, 3, 8, samples(50, 40, 1, 8).translate(bytes(k & 15 for k in range(256))),
                                   extra=png_chunk(b"PLTE", palette) + png_chunk(b"tRNS", trns)),
        "reduced-grey-alpha-16.png": png(30, 20, 4, 16, samples(30, 20, 2, 16)),
        "reduced-still.webp": still,
        "reduced-animated.webp": webp_animation(still, 512, 3),
        "reduced-two-frames.gif": gif_two_frames(),
        "reduced-strips.tif": tiff_strips(60, 45, 4),
    }
    trns16 = png_chunk(b"tRNS", struct.pack(">HHH", 0x8040, 0x40C0, 0xC020))
    deep_trns = png(40, 30, 2, 16, samples(40, 30, 3, 16), extra=trns16)
    gamma = png(40, 30, 2, 8, samples(40, 30, 3, 8), extra=png_chunk(b"gAMA", struct.pack(">I", 100000)))
    memory["reduced-rgb16-transparent.png"] = deep_trns
    memory["reduced-gamma.png"] = gamma
    memory["reduced-interlaced.gif"] = gif_interlaced(60, 45)
    interlaced_gif = gif_interlaced(60, 45)
    full = {
        "full-rgb16-transparent.png": deep_trns,
        "full-gamma.png": gamma,
        "full-interlaced.gif": interlaced_gif,
        "full-cut-in-frame.gif": interlaced_gif[:len(interlaced_gif) * 2 // 3],
    }
    budget = {
        "budget-interlaced-rgba.png": png(600, 600, 6, 8, adam7_rows(600, 600, 4), interlaced=True),
        "budget-interlaced.gif": gif_interlaced(300, 200),
    }
    embedded = {
        "canvas-2048-named-png.png": b"\x01" + webp_animation(still, 2048, 2),
        "flat-3000-chunks.png": b"\x01" + png(3000, 3000, 2, 8, flat_rows(3000, 3000), chunk=8192),
        "thumbnail-300.lvqprj": b"\x04" + project(png(300, 300, 2, 8, samples(300, 300, 3, 8))),
    }
    rle8 = b"".join(bytes([5, (y * 3) & 255, 0, 4]) + bytes(range(y, y + 4)) + b"\0\0" for y in range(11))
    rle8 += b"\0\x02\x03\x02" + b"\x04\x09\0\0\0\x01"
    rle4 = b"".join(bytes([6, 0x12, 0, 5, 0x34, 0x56, 0x70, 0]) + b"\0\0" for _ in range(9)) + b"\0\x01"
    fields = b"".join(struct.pack("<I", (x * 9) << 24 | (y * 20) << 16 | x << 8 | 7) for y in range(6)
                      for x in range(13))
    rows = {
        "\x04tiled-rgb.tif": tiff(40, 30, 3, 8, tile=16),
        "\x04planar-rgb16.tif": tiff(21, 13, 3, 16, planar=True, rows_per_strip=5),
        "\x04grey-alpha16.tif": tiff(17, 9, 2, 16, alpha=True),
        "\x04planar-tiled-rgba.tif": tiff(20, 20, 4, 8, planar=True, tile=16, alpha=True),
        "\x05rle8.bmp": bmp(12, 14, 8, 1, rle8),
        "\x05rle4.bmp": bmp(12, 9, 4, 2, rle4),
        "\x05fields-alpha.bmp": bmp(13, 6, 32, 3, fields, masks=(0xff0000, 0xff00, 0xff, 0xff000000)),
        "\x05top-down.bmp": bmp(5, 4, 24, 0, bytes(range(16)) * 4, top_down=True),
        "\x06rle-rgba.psd": psd(11, 7, 4, 1, layer_count=-1),
        "\x06raw-rgb.psd": psd(9, 5, 3, 0),
    }
    rows = {name[1:]: name[0].encode("latin-1") + data for name, data in rows.items()}
    preview = {
        "preview-cut-progressive.jpg": cut_progressive(4096),
        "preview-scan-a-component.jpg": jpeg(300, 200, ["scans"]),
        "preview-lossless-16383.webp": lossless_webp(16383, 16383, (20, 120, 200)),
        "preview-still.webp": still,
        "preview-animated.webp": webp_animation(still, 4096, 2),
    }
    profile = table_profile()
    profiled = {
        "profiled-progressive.jpg": profiled_jpeg(profile),
        "profiled.png": png(40, 30, 2, 8, samples(40, 30, 3, 8),
                            extra=png_chunk(b"iCCP", b"table\0\0" + zlib.compress(profile))),
        "profiled.webp": profiled_webp(still, profile),
    }
    preview.update({"preview-" + name: data for name, data in profiled.items()})
    memory.update({"reduced-" + name: data for name, data in profiled.items()})
    if None in preview.values():
        print("reducedseeds: cjpeg is missing (package libjpeg-turbo-progs)")
        return 1
    embedded["lying-3000.lvqprj"] = b"\x04" + project(png(300, 300, 2, 8, samples(300, 300, 3, 8)),
                                                     png(3000, 3000, 2, 8, flat_rows(3000, 3000), chunk=8192), 16)
    budget.update(preview)
    for folder, files, prefix in (("fuzz_imagemem", memory, b"\x03"), ("fuzz_imagemem", full, b"\x00"),
                                  ("fuzz_imagemem", budget, b"\x04"), ("fuzz_embeddedreader", embedded, b""),
                                  ("fuzz_rowreaders", rows, b"")):
        os.makedirs(os.path.join(root, folder), exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(root, folder, name), "wb") as f:
                f.write(prefix + data)
    for folder, files in long_inputs().items():
        os.makedirs(os.path.join(root, folder), exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(root, folder, name), "wb") as f:
                f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
