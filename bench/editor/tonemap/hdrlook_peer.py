"""The single-image HDR look's stand-in in OpenCV, shared by the peer scripts of
this folder: cv2.calcHist and cv2.LUT for the contrast stretch, cv2.transform to
the channel mean, cv2.GaussianBlur of that plane with the deviation our recursive
blur approximates (forward and backward first-order filters of weight
p = a / 65536: sigma = sqrt(2 p) / (1 - p) along each axis), and one cv2.LUT per
channel (a lower bound of our two-dimensional lookup)."""
import time

import cv2
import numpy as np

from opencv_peer import median_ms

MEAN_WEIGHTS = np.array([[1 / 3, 1 / 3, 1 / 3, 0]], dtype=np.float32)
CURVE = (255.0 * (np.arange(256) / 255.0) ** 1.2).astype(np.uint8)


def sigma_of(a):
    p = a / 65536.0
    return (2.0 * p) ** 0.5 / (1.0 - p)


def stretch(photo):
    height, width = photo.shape[:2]
    hist = sum(cv2.calcHist([photo], [c], None, [256], [0, 256]) for c in range(3)).ravel()
    t = (width * height // 1000) * 3
    lo = int(np.argmax(np.cumsum(hist) > t))
    hi = 255 - int(np.argmax(np.cumsum(hist[::-1]) > t))
    if lo >= hi:
        lo, hi = 0, 255
    ramp = np.clip(256 * (np.arange(256) - lo) // (hi - lo), 0, 255).astype(np.uint8)
    lut = np.stack([ramp, ramp, ramp, np.arange(256, dtype=np.uint8)], axis=1).reshape(1, 256, 4)
    return cv2.LUT(photo, lut)


def mean(stretched):
    return cv2.transform(stretched, MEAN_WEIGHTS)


def lookup(channels):
    return [cv2.LUT(c, CURVE) for c in channels]


def timed_look(photo, a):
    """The four stages' times in ms (stretch, mean, blur, lookup), the deviation and
    the looked BGR image. The blur, whose kernel of some 1,700 taps a side takes
    tens of seconds a call, is warmed on a small plane and timed once."""
    stretched = stretch(photo)
    plane = mean(stretched)
    sigma = sigma_of(a)
    channels = [np.ascontiguousarray(stretched[:, :, c]) for c in range(3)]
    t_stretch = median_ms(lambda: stretch(photo))
    t_mean = median_ms(lambda: mean(stretched))
    cv2.GaussianBlur(plane[:64, :64], (0, 0), sigma)
    start = time.perf_counter()
    cv2.GaussianBlur(plane, (0, 0), sigma)
    t_blur = (time.perf_counter() - start) * 1000.0
    t_lookup = median_ms(lambda: lookup(channels))
    looked = cv2.merge(lookup(channels))
    return t_stretch, t_mean, t_blur, t_lookup, sigma, looked
