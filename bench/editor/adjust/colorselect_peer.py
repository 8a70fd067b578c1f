#!/usr/bin/python3
"""Times OpenCV on the benchmark image for the colour selection tools' counterparts.

usage: colorselect_peer.py RAW WIDTH HEIGHT THREADS OPERATION [ARGUMENT]
RAW holds WIDTH x HEIGHT premultiplied BGRA pixels (bench_colorselect --dump).
Prints the median wall time of one call in milliseconds. Operations:
emphasis B G R (the BGR copy to HSV, a 180-entry table from hue to saturation
factor through cv2.LUT, the luma by cv2.transform and each channel moved from it
by the factor), replacement B G R (the BGR copy as floats 0..1 to Lab by
cv2.cvtColor, the distance to the picked colour's Lab, the weight ((T - d) / T)^2,
and the blend of the copy with its hue-turned HLS round trip by that weight),
replacementkept B G R (the same without the Lab conversion, made beforehand),
reflection TURN (the bottom half flipped by cv2.flip, multiplied by a vertical
sine alpha ramp made beforehand, cv2.vconcat under the image; with a turn,
cv2.warpPerspective of that canvas onto our quadrilateral, transparent border).
Every array is made before the timing; the BGR copy too.
"""
import math
import os
import sys

import cv2
import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "kernels"))
from opencv_peer import median_ms  # noqa: E402


def main():
    raw, width, height, threads, operation = sys.argv[1:6]
    arguments = [float(a) for a in sys.argv[6:]]
    width, height = int(width), int(height)
    cv2.setNumThreads(int(threads))
    image = np.fromfile(raw, dtype=np.uint8).reshape(height, width, 4)
    bgr = cv2.cvtColor(image, cv2.COLOR_BGRA2BGR)

    if operation == "emphasis":
        pick = np.uint8([[arguments[:3]]])
        hue = int(cv2.cvtColor(pick, cv2.COLOR_BGR2HSV)[0, 0, 0])
        # Half degrees: +30 % within 5, a ramp to -100 % at 10 (our 10 and 20 degrees).
        factors = np.zeros(256, dtype=np.uint8)
        for h in range(180):
            d = min(abs(h - hue), 180 - abs(h - hue))
            k = 1.3 if d <= 5 else (0.0 if d >= 10 else 1.3 * (10 - d) / 5)
            factors[h] = int(k * 100)
        hsv = np.empty_like(bgr)
        luma = np.empty((height, width), dtype=np.float32)
        weights = np.float32([[0.072, 0.715, 0.213]])
        out = np.empty_like(bgr)

        def call():
            cv2.cvtColor(bgr, cv2.COLOR_BGR2HSV, dst=hsv)
            k = cv2.LUT(hsv[:, :, 0], factors).astype(np.float32) * np.float32(0.01)
            cv2.transform(bgr, weights, dst=luma)
            f = bgr.astype(np.float32)
            grey = luma[:, :, None]
            np.clip(grey + (f - grey) * k[:, :, None], 0, 255, out=f)
            out[:] = f
    elif operation in ("replacement", "replacementkept"):
        pick = np.float32([[arguments[:3]]]) / 255.0
        reference = cv2.cvtColor(pick, cv2.COLOR_BGR2Lab)[0, 0]
        T = np.float32(80.0)
        floats = bgr.astype(np.float32) * np.float32(1.0 / 255.0)
        lab = cv2.cvtColor(floats, cv2.COLOR_BGR2Lab)
        hls = np.empty_like(bgr)
        turned = np.empty_like(bgr)
        # Half degrees: the hue turned by 180 degrees, lightness and saturation kept.
        ident = np.arange(256, dtype=np.uint8)
        rotate = np.stack([(ident.astype(np.int32) + 90) % 180, ident, ident], axis=1).astype(np.uint8)
        rotate = rotate.reshape(1, 256, 3)
        out = np.empty_like(bgr)
        make_lab = operation == "replacement"

        def call():
            table = cv2.cvtColor(floats, cv2.COLOR_BGR2Lab, dst=lab) if make_lab else lab
            diff = table - reference
            distance = cv2.sqrt(cv2.transform(cv2.multiply(diff, diff), np.float32([[1, 1, 1]])))
            w = np.clip((T - distance) / T, 0, 1)
            w = cv2.multiply(w, w)
            cv2.cvtColor(bgr, cv2.COLOR_BGR2HLS, dst=hls)
            cv2.LUT(hls, rotate, dst=hls)
            cv2.cvtColor(hls, cv2.COLOR_HLS2BGR, dst=turned)
            f = bgr.astype(np.float32)
            out[:] = np.clip(f + (turned.astype(np.float32) - f) * w[:, :, None], 0, 255)
    elif operation == "reflection":
        turn = arguments[0] if arguments else 0.0
        rh = height // 2
        ramp = np.sin(np.linspace(1.0, 0.0, rh, endpoint=False) * math.pi / 2) * 0.9 * 255
        ramp_image = np.repeat(ramp.astype(np.uint8)[:, None, None], width, axis=1).repeat(4, axis=2)
        strip = np.empty((rh, width, 4), dtype=np.uint8)
        canvas_h = height + rh
        q = math.cos(turn * math.pi / 2)
        d = (1 - q) * canvas_h * 0.5
        source_corners = np.float32([[0, 0], [width, 0], [width, canvas_h], [0, canvas_h]])
        target_corners = np.float32([[0, 0], [width * q, d], [width * q, canvas_h - d], [0, canvas_h]])
        matrix = cv2.getPerspectiveTransform(source_corners, target_corners)
        size = (int(width * q), canvas_h)
        warped = np.empty((canvas_h, size[0], 4), dtype=np.uint8)

        def call():
            cv2.flip(image[height - rh:height], 0, dst=strip)
            cv2.multiply(strip, ramp_image, dst=strip, scale=1.0 / 255)
            canvas = cv2.vconcat([image, strip])
            if turn:
                cv2.warpPerspective(canvas, matrix, size, dst=warped, flags=cv2.INTER_LINEAR,
                                    borderMode=cv2.BORDER_CONSTANT, borderValue=(0, 0, 0, 0))
    else:
        sys.exit(f"unknown operation {operation}")
    print(f"{median_ms(call):.3f}")


if __name__ == "__main__":
    main()
