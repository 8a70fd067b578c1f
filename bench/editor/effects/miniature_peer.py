#!/usr/bin/python3
"""Times OpenCV and numpy on the benchmark image for the tilt-shift apply.

usage: miniature_peer.py RAW WIDTH HEIGHT THREADS
RAW holds WIDTH x HEIGHT premultiplied BGRA pixels (bench_miniature --dump).
Prints the median wall time of one whole chain in milliseconds, with the values
the panel sends at its defaults: cv2.LUT with the overlay table (the picture
blended with itself at 20 %) and with the contrast table (+10), cv2.resize
INTER_AREA to a quarter of each side, cv2.filter2D with the same disc (radius 8,
all pixels within it weighed alike), cv2.resize back (INTER_LINEAR), then the same
circular focus mask (radii a tenth and 95 % of the half sizes, an in-out
quadratic ramp between) computed and blended with numpy.
"""
import os
import sys

import cv2
import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "kernels"))
from opencv_peer import median_ms  # noqa: E402


def tables():
    v = np.arange(256, dtype=np.int32)
    o = np.where(v < 128, v * v // 128, 255 - (255 - v) ** 2 // 128)
    overlay = v + np.trunc((o - v) * 20 / 100).astype(np.int32)
    ident = np.arange(256, dtype=np.uint8)

    def bgra(table):
        t = np.clip(table, 0, 255).astype(np.uint8)
        return np.dstack([t, t, t, ident]).reshape(1, 256, 4)

    return bgra(overlay), bgra(np.clip(np.round((v - 128) * 110 / 100 + 128), 0, 255))


def disc(radius):
    limit = ((2 * radius + 1) ** 2 + 2) // 4
    ys, xs = np.mgrid[-radius:radius + 1, -radius:radius + 1]
    k = (xs * xs + ys * ys <= limit).astype(np.float32)
    return k / k.sum()


def main():
    raw, width, height, threads = sys.argv[1:5]
    width, height = int(width), int(height)
    cv2.setNumThreads(int(threads))
    image = np.fromfile(raw, dtype=np.uint8).reshape(height, width, 4)
    overlay, contrast = tables()
    kernel = disc(8)
    small = (width // 4, height // 4)
    hx, hy = width / 2.0, height / 2.0
    inner_y, outer_x, outer_y = int(0.1 * hy), int(0.95 * hx), int(0.95 * hy)
    start = inner_y / outer_y
    ys = (np.arange(height, dtype=np.float32) + 0.5 - hy)[:, None]
    xs = (np.arange(width, dtype=np.float32) + 0.5 - hx)[None, :]

    def chain():
        c = cv2.LUT(cv2.LUT(image, overlay), contrast)
        reduced = cv2.resize(c, small, interpolation=cv2.INTER_AREA)
        blurred = cv2.filter2D(reduced, -1, kernel)
        b = cv2.resize(blurred, (width, height), interpolation=cv2.INTER_LINEAR)
        t = np.sqrt((xs * (outer_y / outer_x)) ** 2 + ys ** 2) / outer_y
        s = np.clip((t - start) / (1 - start), 0, 1)
        w = np.where(s < 0.5, 2 * s * s, 1 - 2 * (1 - s) ** 2)[:, :, None]
        return (c + (b.astype(np.float32) - c) * w).astype(np.uint8)

    print(median_ms(chain, runs=5))


if __name__ == "__main__":
    main()
