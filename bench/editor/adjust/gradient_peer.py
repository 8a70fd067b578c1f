#!/usr/bin/python3
"""Times OpenCV on the benchmark image for the gradient tools' counterparts.

usage: gradient_peer.py RAW WIDTH HEIGHT THREADS OPERATION [TABLE]
RAW holds WIDTH x HEIGHT premultiplied BGRA pixels (bench_gradienttools --dump).
Prints the median wall time of one call in milliseconds. Operations: map
(cv2.cvtColor of the BGR copy to grey, then cv2.applyColorMap with the 256 BGR
colours of TABLE, bench_gradienttools --table), fill (a linear ramp at 45 degrees
over the whole image, computed with numpy from the pixel coordinates and turned
into colours through TABLE, then laid over the BGR copy by the overlay formula in
numpy). Every array is made before the timing; the BGR copy too.
"""
import os
import sys

import cv2
import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "kernels"))
from opencv_peer import median_ms  # noqa: E402


def main():
    raw, width, height, threads, operation, table_path = sys.argv[1:7]
    width, height = int(width), int(height)
    cv2.setNumThreads(int(threads))
    image = np.fromfile(raw, dtype=np.uint8).reshape(height, width, 4)
    bgr = cv2.cvtColor(image, cv2.COLOR_BGRA2BGR)
    table = np.fromfile(table_path, dtype=np.uint8).reshape(256, 1, 3)
    if operation == "map":
        grey = np.empty((height, width), dtype=np.uint8)
        out = np.empty_like(bgr)

        def gradient_map():
            cv2.cvtColor(bgr, cv2.COLOR_BGR2GRAY, dst=grey)
            cv2.applyColorMap(grey, table, dst=out)
        call = gradient_map
    elif operation == "fill":
        ys, xs = np.mgrid[0:height, 0:width].astype(np.float32)
        lut = table.reshape(256, 3).astype(np.float32)
        base = bgr.astype(np.float32)

        def fill():
            c = np.float32(np.cos(np.pi / 4))
            t = (xs - width / 2) * c + (ys - height / 2) * c
            t = (t - t.min()) * (255.0 / (t.max() - t.min()))
            layer = lut[np.clip(t, 0, 255).astype(np.uint8)]
            low = base * layer * (2.0 / 255.0)
            high = 255.0 - (255.0 - base) * (255.0 - layer) * (2.0 / 255.0)
            return np.where(base < 128, low, high).astype(np.uint8)
        call = fill
    else:
        sys.exit("unknown operation " + operation)
    print(f"{median_ms(call):.2f}")


if __name__ == "__main__":
    main()
