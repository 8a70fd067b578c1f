#!/usr/bin/python3
"""Times cv2.filter2D with the bokeh blur's normalised disc.

usage: bokeh_peer.py RAW WIDTH HEIGHT THREADS RADIUS
RAW holds WIDTH x HEIGHT premultiplied BGRA pixels (bench_bokeh --dump); it is
reduced to 1280 x 960 (cv2.INTER_AREA, not timed), as the bokeh blur's working
copy is. Prints the median wall time in milliseconds of cv2.filter2D over the four
channels with a disc of the radius (pixels within it weighed alike, normalised to
a sum of 1, edges repeated); OpenCV takes its DFT path for kernels this large.
"""
import os
import sys

import cv2
import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "kernels"))
from opencv_peer import median_ms  # noqa: E402


def disc(radius):
    ys, xs = np.mgrid[-radius:radius + 1, -radius:radius + 1]
    k = (xs * xs + ys * ys <= radius * radius).astype(np.float32)
    return k / k.sum()


def main():
    raw, width, height, threads, radius = sys.argv[1:6]
    width, height, radius = int(width), int(height), int(radius)
    cv2.setNumThreads(int(threads))
    image = np.fromfile(raw, dtype=np.uint8).reshape(height, width, 4)
    working = cv2.resize(image, (1280, 960), interpolation=cv2.INTER_AREA)
    kernel = disc(radius)
    out = np.empty_like(working)
    print(median_ms(lambda: cv2.filter2D(working, -1, kernel, dst=out, borderType=cv2.BORDER_REPLICATE)))


if __name__ == "__main__":
    main()
