#!/usr/bin/python3
"""Times OpenCV and numpy on the benchmark image for the chroma key and the hue
replacement.

usage: chromakey_peer.py RAW WIDTH HEIGHT THREADS
RAW holds WIDTH x HEIGHT premultiplied BGRA pixels (bench_chromakey --dump).
Prints two median wall times in milliseconds: the chroma key (cv2.cvtColor to
float L*a*b*, the Euclidean distance to the colour at the centre, the alpha ramp
of tolerance 50 and feathering 50 applied to all four channels) and the hue
replacement (cv2.cvtColor to HLS, the hues within 90 degrees of red turned by
180 degrees, cv2.cvtColor back).
"""
import os
import sys

import cv2
import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "kernels"))
from opencv_peer import median_ms  # noqa: E402


def main():
    raw, width, height, threads = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    cv2.setNumThreads(threads)
    bgra = np.fromfile(raw, dtype=np.uint8).reshape(height, width, 4)
    bgr = np.ascontiguousarray(bgra[:, :, :3])
    key = bgr[height // 2, width // 2].reshape(1, 1, 3).astype(np.float32) / 255.0
    key_lab = cv2.cvtColor(key, cv2.COLOR_BGR2Lab).reshape(3)
    t = 50 * 0.33
    f = 50 * (0.2 * t) / 100
    lo, hi = t - f, t + f

    def chroma():
        lab = cv2.cvtColor(bgr.astype(np.float32) * (1.0 / 255.0), cv2.COLOR_BGR2Lab)
        diff = lab - key_lab
        dist = np.sqrt((diff * diff).sum(axis=2))
        keep = np.clip((dist - lo) / (hi - lo), 0.0, 1.0)
        return (bgra * keep[:, :, None]).astype(np.uint8)

    def hue():
        hls = cv2.cvtColor(bgr, cv2.COLOR_BGR2HLS_FULL)
        h = hls[:, :, 0].astype(np.int16)
        d = np.minimum(h, 256 - h)
        near = d < 64
        hls[:, :, 0] = np.where(near, (h + 128) % 256, h).astype(np.uint8)
        return cv2.cvtColor(hls, cv2.COLOR_HLS2BGR_FULL)

    print("%.1f %.1f" % (median_ms(chroma, runs=5), median_ms(hue, runs=5)))


if __name__ == "__main__":
    main()
