#!/usr/bin/python3
"""Times OpenCV on the benchmark image for the colour tools' counterparts.

usage: colortools_peer.py RAW WIDTH HEIGHT THREADS OPERATION
RAW holds WIDTH x HEIGHT premultiplied BGRA pixels (bench_colortools --dump).
Prints the median wall time of one call in milliseconds. Operations:
selective (the BGR copy to HSV, a cv2.inRange mask of the reds and one of the
blues, and per class cv2.addWeighted of the image with a shifted copy, copied in
through the class's mask), fill (an opaque orange constant image: cv2.multiply of
the image with it and cv2.addWeighted of the product with the image at 50 %), bw
(cv2.transform by a 1 x 3 row of channel weights into one grey plane and the BGR
copy to HSV for the saturation it is mixed by). Every array is made before the
timing; the BGR copy too.
"""
import os
import sys

import cv2
import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "kernels"))
from opencv_peer import median_ms  # noqa: E402


def main():
    raw, width, height, threads, operation = sys.argv[1:6]
    width, height = int(width), int(height)
    cv2.setNumThreads(int(threads))
    image = np.fromfile(raw, dtype=np.uint8).reshape(height, width, 4)
    bgr = cv2.cvtColor(image, cv2.COLOR_BGRA2BGR)
    if operation == "selective":
        hsv = np.empty_like(bgr)
        reds = np.empty((height, width), dtype=np.uint8)
        blues = np.empty_like(reds)
        shifted = np.empty_like(bgr)
        out = bgr.copy()

        def selective():
            cv2.cvtColor(bgr, cv2.COLOR_BGR2HSV, dst=hsv)
            cv2.inRange(hsv, (0, 1, 1), (30, 255, 255), dst=reds)
            cv2.inRange(hsv, (90, 1, 1), (150, 255, 255), dst=blues)
            for mask in (reds, blues):
                cv2.addWeighted(bgr, 0.8, bgr, 0.0, 20.0, dst=shifted)
                cv2.copyTo(shifted, mask, out)
        call = selective
    elif operation == "fill":
        constant = np.empty_like(image)
        constant[:] = (32, 128, 255, 255)
        product = np.empty_like(image)
        out = np.empty_like(image)

        def fill():
            cv2.multiply(image, constant, dst=product, scale=1.0 / 255.0)
            cv2.addWeighted(product, 0.5, image, 0.5, 0.0, dst=out)
        call = fill
    elif operation == "bw":
        row = np.array([[0.11, 0.59, 0.30]], dtype=np.float32)
        grey = np.empty((height, width), dtype=np.uint8)
        hsv = np.empty_like(bgr)

        def bw():
            cv2.transform(bgr, row, dst=grey)
            cv2.cvtColor(bgr, cv2.COLOR_BGR2HSV, dst=hsv)
        call = bw
    else:
        sys.exit("unknown operation " + operation)
    print(f"{median_ms(call):.2f}")


if __name__ == "__main__":
    main()
