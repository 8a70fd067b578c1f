#!/usr/bin/env python3
"""Writes project containers of hostile shapes, made here from nothing, as fuzz seeds.

usage: fuzz/projectseeds.py zip|memory <folder>

zip: archives as project files are (ZIP), memory: the clipboard form. The shapes are
small files that claim or expand to far more than they are: entries of zeros that
inflate a thousandfold, entries declaring a size near the largest an entry may have,
documents naming pictures of 12000 x 12000 pixels (headers of a few hundred bytes),
such pictures inside icons whose directories say 16 x 16, and pictures that are real
but stay within what a document may decode.
"""
import io
import json
import os
import struct
import sys
import zipfile
import zlib


def png(width, height, rows=None):
    """A PNG of 8-bit RGB; its pixel data is the rows given (raw scanlines, each led
    by its filter byte) or, without them, one scanline of zeros: a header that names
    the size with far less data behind it."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    data = rows if rows is not None else b"\0" * (1 + 3 * min(width, 64))
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(data, 9)) + chunk(b"IEND", b"")


def flat_png(side):
    """A real picture of one colour: every scanline filtered "none" and the same."""
    line = b"\0" + bytes([40, 90, 160]) * side
    return png(side, side, line * side)


def icon(picture, side=16):
    """An icon file whose one directory entry says side x side pixels while the
    picture it holds (a PNG) may be of any size."""
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(picture), 22) + picture


def project_info(image):
    """The information entry of a project file, naming its picture."""
    return json.dumps({"version": 1, "format": "lvqproject", "width": 16, "height": 16, "image": image,
                       "thumbnail": "thumbnail.png", "meta": "meta.jpg"}).encode()


def typed_image(name):
    return {"_t": "image", "_v": {"_t": "string", "_v": name}}


def picture_document(names):
    """A document whose list of typed image values names the pictures."""
    return json.dumps({"pictures": {"_t": "list", "_v": [typed_image(n) for n in names]}}).encode()


def editor_project(names):
    """The editor's project map: the original and its later states by entry name."""
    return json.dumps({"version": {"_t": "int", "_v": "1"},
                       "imageList": {"_t": "stringlist", "_v": names}}).encode()


def shapes():
    """(seed name, [(entry name, bytes, declared size or None)]) of every shape."""
    huge = png(12000, 12000)
    names = ["p%d.png" % i for i in range(4)]
    flat = flat_png(3000)
    return [
        # Two entries of zeros, a thousandfold smaller deflated than inflated.
        ("two-zero-entries", [("document", b'{"v":1}', None),
                              ("zeros0", b"\0" * (48 << 20), None),
                              ("zeros1", b"\0" * (48 << 20), None)]),
        # Zeros as much as the smallest files may expand to, read when asked for.
        ("zeros-within-floor", [("document", b'{"v":1}', None), ("zeros", b"\0" * (24 << 20), None)]),
        # Two entries of zeros each claiming almost a gibibyte.
        ("two-declared-gibibytes", [("document", b'{"v":1}', None),
                                    ("zeros0", b"\0" * 4096, (1 << 30) - 1),
                                    ("zeros1", b"\0" * 4096, (1 << 30) - 1)]),
        # An entry whose declared size is more than its data gives.
        ("declared-larger-than-its-data", [("a", b"a" * 5000, 6000), ("document", b'{"v":2}', None)]),
        # A document naming four pictures of 12000 x 12000 pixels.
        ("four-huge-pictures", [("document", picture_document(names), None)] +
                               [(n, huge, None) for n in names]),
        # An editor project whose original and three states are such pictures.
        ("editor-four-huge-pictures", [("lvqproject.json", editor_project(names), None)] +
                                      [(n, huge, None) for n in names]),
        # One name four times, and the four real pictures within the budget.
        ("one-huge-picture-named-four-times", [("document", picture_document(["p.png"] * 4), None),
                                               ("p.png", huge, None)]),
        ("four-flat-pictures", [("document", picture_document(names), None)] + [(n, flat, None) for n in names]),
        # Icons whose directories say 16 x 16 holding PNGs of 12000 x 12000 pixels, as
        # an editor project's pictures, and as a project file's picture, thumbnail and
        # metadata as the viewer and the thumbnails read them.
        ("editor-four-icon-pictures", [("lvqproject.json", editor_project(names), None)] +
                                      [(n, icon(huge), None) for n in names]),
        ("icon-picture-thumbnail-and-metadata", [("lvqinfo.json", project_info("image.png"), None),
                                                 ("image.png", icon(huge), None),
                                                 ("thumbnail.png", icon(huge), None),
                                                 ("meta.jpg", icon(huge), None)]),
        # A project file whose picture declares almost a gibibyte.
        ("picture-declaring-a-gibibyte", [("lvqinfo.json", project_info("image.png"), None),
                                          ("image.png", b"\0" * 4096, (1 << 30) - 1)]),
    ]


def forge_sizes(archive, declared):
    """Sets the uncompressed size of the named entries in both their local and their
    central headers."""
    data = bytearray(archive)
    for signature, size_at, name_at, length_at in ((b"PK\x03\x04", 22, 30, 26), (b"PK\x01\x02", 24, 46, 28)):
        at = data.find(signature)
        while at >= 0:
            length = struct.unpack_from("<H", data, at + length_at)[0]
            name = bytes(data[at + name_at:at + name_at + length]).decode()
            if name in declared:
                struct.pack_into("<I", data, at + size_at, declared[name])
            at = data.find(signature, at + 4)
    return bytes(data)


def zip_form(entries):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data, _ in entries:
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data, compresslevel=9)
    return forge_sizes(out.getvalue(), {name: size for name, _, size in entries if size is not None})


def memory_form(entries):
    """magic, version, count, then each name (UTF-16 with its length in bytes) and
    its bytes (with their length), all big-endian."""
    out = struct.pack(">iii", 0x4C565100, 1, len(entries))
    for name, data, _ in entries:
        text = name.encode("utf-16-be")
        out += struct.pack(">I", len(text)) + text + struct.pack(">I", len(data)) + data
    return out


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("zip", "memory"):
        sys.exit(__doc__.strip().splitlines()[2])
    form, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    for name, entries in shapes():
        if form == "memory":
            # The clipboard form holds its entries as they are: nothing to inflate.
            if any(len(data) > (1 << 20) or size is not None for _, data, size in entries):
                continue
            data, suffix = memory_form(entries), ".bin"
        else:
            data, suffix = zip_form(entries), ".zip"
        with open(os.path.join(folder, name + suffix), "wb") as seed:
            seed.write(data)


if __name__ == "__main__":
    main()
