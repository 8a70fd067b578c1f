#!/usr/bin/python3
"""Times OpenCV on the benchmark image for the distortions of the effect panels.

usage: effectpanels_peer.py RAW WIDTH HEIGHT THREADS OPERATION
RAW holds WIDTH x HEIGHT premultiplied BGRA pixels (bench_effectpanels --dump).
Prints the median wall time of one call in milliseconds. Operations, each with the
values the panels send on apply at their defaults, centred:
wave (cv2.remap, bicubic, reflected borders, by the positions of our ripples:
wavelength 100 per image height, amplitude 50 for a shorter side of 3264),
swirl (the same by our turn of 100 degrees per quarter of the shorter side),
glasstile (cv2.remap, nearest, by our tile positions for tiles of 20 on a shorter
side of 240) and zoomblur (our 32 samples toward the centre at amount 50 as 32
cv2.warpAffine scalings about the centre, nearest, reflected, summed in 16 bits
and divided by 32). The maps are made before the timing.
"""
import os
import sys

import cv2
import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "kernels"))
from opencv_peer import median_ms  # noqa: E402


def maps(operation, width, height):
    ys, xs = np.mgrid[0:height, 0:width]
    x = xs.astype(np.float64)
    y = ys.astype(np.float64)
    cx, cy = width // 2, height // 2
    dx, dy = x - cx, y - cy
    r = np.hypot(dx, dy)
    if operation == "wave":
        amplitude = 50.0 * min(width, height) / 3264.0
        d = amplitude * np.cos(r / height * 100.0)
        safe = np.where(r == 0, 1.0, r)
        sx = np.where(r == 0, x, x + d * dx / safe)
        sy = np.where(r == 0, y, y + d * dy / safe)
    elif operation == "swirl":
        quarter = min(width // 4, height // 4)
        theta = np.arctan2(dy, dx) + np.radians(100.0) * r / quarter
        sx = cx + r * np.cos(theta)
        sy = cy + r * np.sin(theta)
    else:
        side = max(2, int(20 * min(width, height) * 4 / 960.0))
        base_x = (xs + (side + 1) // 2) // side * side
        base_y = (ys + (side + 1) // 2) // side * side
        gx = 2 * xs - base_x
        sx = np.where(gx >= width, xs, np.where(gx < 0, 0, gx))
        gy = np.abs(2 * ys - base_y)
        sy = np.clip(np.where(gy >= height, 2 * height - 1 - gy, gy), 0, height - 1)
    return sx.astype(np.float32), sy.astype(np.float32)


def main():
    raw, width, height, threads, operation = sys.argv[1:6]
    width, height = int(width), int(height)
    cv2.setNumThreads(int(threads))
    image = np.fromfile(raw, dtype=np.uint8).reshape(height, width, 4)
    out = np.empty_like(image)
    if operation in ("wave", "swirl"):
        mapx, mapy = maps(operation, width, height)
        call = lambda: cv2.remap(image, mapx, mapy, cv2.INTER_CUBIC, dst=out, borderMode=cv2.BORDER_REFLECT)
    elif operation == "glasstile":
        mapx, mapy = maps(operation, width, height)
        call = lambda: cv2.remap(image, mapx, mapy, cv2.INTER_NEAREST, dst=out)
    elif operation == "zoomblur":
        factor = max(1, 50 // 2)
        cx, cy = width // 2, height // 2
        matrices = []
        for k in range(32):
            s = 1.0 - k * factor / 8192.0
            matrices.append(np.array([[s, 0, cx * (1 - s)], [0, s, cy * (1 - s)]], dtype=np.float64))
        sample = np.empty_like(image)
        total = np.empty((height, width, 4), dtype=np.uint16)

        def zoom():
            total.fill(0)
            for m in matrices:
                cv2.warpAffine(image, m, (width, height), dst=sample, flags=cv2.INTER_NEAREST | cv2.WARP_INVERSE_MAP,
                               borderMode=cv2.BORDER_REFLECT)
                cv2.add(total, sample, dst=total, dtype=cv2.CV_16U)
            cv2.convertScaleAbs(total, out, alpha=1.0 / 32)
        call = zoom
    else:
        sys.exit("unknown operation " + operation)
    print("%.3f" % median_ms(call))


if __name__ == "__main__":
    main()
