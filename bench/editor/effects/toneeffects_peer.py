#!/usr/bin/python3
"""Times OpenCV on the benchmark image for the tone and grain workers.

usage: toneeffects_peer.py RAW WIDTH HEIGHT THREADS OPERATION
RAW holds WIDTH x HEIGHT premultiplied BGRA pixels (bench_toneeffects --dump).
Prints the median wall time of one call in milliseconds, of seven runs after a
warm-up, three for bilateral, adaptive and median (seconds a call on the whole
photo), or LV_BENCH_RUNS when it is set. Operations: bilateral
(cv2.bilateralFilter of the BGR copy with a diameter of 19, our smart blur's taps
at radius 9, colour deviation 20, space deviation 3), adaptive (the grey image to
cv2.adaptiveThreshold with the Gaussian mean over the block of our neighbourhood,
radius 100 on a shorter side of 960, tolerance 3), otsu (the grey image to
cv2.threshold with THRESH_OTSU), median (cv2.medianBlur of the BGR copy with a
7 x 7 window, our despeckle's at radius 3). The grey and BGR copies are made
before the timing.
"""
import os
import sys

import cv2
import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "kernels"))
from opencv_peer import median_ms  # noqa: E402


def main():
    raw, width, height, threads, operation = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
    cv2.setNumThreads(threads)
    bgra = np.fromfile(raw, dtype=np.uint8).reshape(height, width, 4)
    bgr = np.ascontiguousarray(bgra[..., :3])
    grey = cv2.cvtColor(bgr, cv2.COLOR_BGR2GRAY)
    if operation == "bilateral":
        call = lambda: cv2.bilateralFilter(bgr, 19, 20, 3)  # noqa: E731
    elif operation == "adaptive":
        radius = int(round(min(width, height) / 960.0 * 100))
        call = lambda: cv2.adaptiveThreshold(grey, 255, cv2.ADAPTIVE_THRESH_GAUSSIAN_C,  # noqa: E731
                                             cv2.THRESH_BINARY, 2 * radius + 1, -3)
    elif operation == "otsu":
        call = lambda: cv2.threshold(grey, 0, 255, cv2.THRESH_BINARY + cv2.THRESH_OTSU)  # noqa: E731
    elif operation == "median":
        call = lambda: cv2.medianBlur(bgr, 7)  # noqa: E731
    else:
        sys.exit("unknown operation " + operation)
    runs = int(os.environ.get("LV_BENCH_RUNS", "0") or 0)
    if runs <= 0:
        runs = 3 if operation in ("bilateral", "adaptive", "median") else 7
    print("%.2f" % median_ms(call, runs))


if __name__ == "__main__":
    main()
