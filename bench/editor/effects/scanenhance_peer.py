#!/usr/bin/python3
"""Times OpenCV on the benchmark image for scanenhance_opencv.sh.

usage: scanenhance_peer.py RAW WIDTH HEIGHT THREADS OPERATION
RAW holds WIDTH x HEIGHT BGRA pixels (bench_scanenhance --dump). Prints the median
wall time of one call in milliseconds. Operations: document (cvtColor to grey,
bitwise_not, erode over 7 x 7, the window of our radius 50, and the dodge as
cv2.divide of the grey by the inverted estimate at scale 255), text (cvtColor to
grey and adaptiveThreshold by the mean of 13 x 13, offset 7), curve (cv2.LUT of the
image scaled to 2560 x 1440 beforehand, then cv2.calcHist of its blue, green and
red).
"""
import statistics
import sys
import time

import cv2
import numpy as np


def median_ms(call, runs=7):
    call()
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        call()
        times.append((time.perf_counter() - start) * 1000.0)
    return statistics.median(times)


def main():
    raw, width, height, threads, operation = sys.argv[1:6]
    width, height = int(width), int(height)
    cv2.setNumThreads(int(threads))
    image = np.fromfile(raw, dtype=np.uint8).reshape(height, width, 4)
    if operation == "document":
        kernel = np.ones((7, 7), np.uint8)

        def document():
            grey = cv2.cvtColor(image, cv2.COLOR_BGRA2GRAY)
            paper = cv2.erode(cv2.bitwise_not(grey), kernel)
            return cv2.divide(grey, cv2.bitwise_not(paper), scale=255)
        print(median_ms(document))
    elif operation == "text":
        def text():
            grey = cv2.cvtColor(image, cv2.COLOR_BGRA2GRAY)
            return cv2.adaptiveThreshold(grey, 255, cv2.ADAPTIVE_THRESH_MEAN_C, cv2.THRESH_BINARY, 13, 7)
        print(median_ms(text))
    elif operation == "curve":
        preview = cv2.resize(image, (2560, 1440), interpolation=cv2.INTER_AREA)
        table = np.clip(np.arange(256) * 1.1 - 12, 0, 255).astype(np.uint8)
        table4 = np.dstack([table, table, table, np.arange(256, dtype=np.uint8)]).reshape(1, 256, 4)

        def curve():
            result = cv2.LUT(preview, table4)
            return [cv2.calcHist([result], [c], None, [256], [0, 256]) for c in range(3)]
        print(median_ms(curve))
    else:
        sys.exit("unknown operation " + operation)


if __name__ == "__main__":
    main()
