"""The fast local Laplacian filter of our operator in OpenCV and NumPy, timed by
stage: the log luminance of the photo, its Gaussian pyramid by cv2.pyrDown, per
reference the remapping (NumPy), the Laplacian levels as cv2.pyrDown / cv2.pyrUp
differences and their weighted accumulation (NumPy), the collapse by cv2.pyrUp,
and the curve and write-back (NumPy). Float32 throughout, as ours."""
import math
import time

import cv2
import numpy as np


def _remap(v, ref, alpha, beta, sigma):
    d = v - np.float32(ref)
    a = np.abs(d)
    sign = np.sign(d)
    q = a * np.float32(1.0 / sigma)
    t = np.clip(a * np.float32(100.0) - np.float32(1.0), 0.0, 1.0)
    tau = t * t * (t - np.float32(2.0)) ** 2
    power = q if alpha == 1.0 else np.power(q, np.float32(alpha))
    detail = sign * np.float32(sigma) * (tau * power + (np.float32(1.0) - tau) * q)
    edge = sign * (np.float32(sigma) + np.float32(beta) * (a - np.float32(sigma)))
    return np.float32(ref) + np.where(a > np.float32(sigma), edge, detail)


def timed_filter(photo, expansion, gamma, alpha, beta, sigma, references):
    """(result BGRA, ms of: log luminance, Gaussian pyramid, references, collapse,
    curve and write-back)."""
    times = []
    start = time.perf_counter()

    def lap():
        nonlocal start
        now = time.perf_counter()
        times.append((now - start) * 1000.0)
        start = now

    e_b = expansion[photo[:, :, 0]]
    e_g = expansion[photo[:, :, 1]]
    e_r = expansion[photo[:, :, 2]]
    v = np.log(e_b + np.float32(40.0) * e_g + np.float32(20.0) * e_r) - np.float32(math.log(61.0))
    lap()

    h, w = v.shape
    levels = int(math.ceil(math.log(min(w, h)) / math.log(2.0)))
    gaussian = [v]
    for _ in range(1, levels):
        gaussian.append(cv2.pyrDown(gaussian[-1]))
    maxv, minv = max(float(v.max()), 0.0), float(v.min())
    lap()

    output = [np.zeros_like(g) for g in gaussian]
    step = (maxv - minv) / (references - 1) if references > 1 else math.inf
    for j in range(references):
        ref = minv + j * step
        level = _remap(v, ref, alpha, beta, sigma)
        for i in range(levels - 1):
            down = cv2.pyrDown(level)
            laplacian = level - cv2.pyrUp(down, dstsize=(level.shape[1], level.shape[0]))
            weight = np.maximum(np.float32(0.0), np.float32(1.0) - np.abs(gaussian[i] - np.float32(ref))
                                * np.float32(1.0 / step))
            output[i] += weight * laplacian
            level = down
    lap()

    output[-1] = gaussian[-1].copy()
    for k in range(levels - 1, 0, -1):
        fine = output[k - 1]
        fine += cv2.pyrUp(output[k], dstsize=(fine.shape[1], fine.shape[0]))
    out = output[0]
    lap()

    mn, mx = float(out.min()), float(out.max())
    span = mx - mn
    lummax = math.exp(span * -0.05 + mx)
    exponent = math.log(100.0) / (span * 0.99)
    lum = np.power(np.maximum(np.exp(out) * np.float32(1.0 / lummax), 0.0), np.float32(exponent))
    k = lum / ((np.float32(20.0) * e_r + np.float32(40.0) * e_g + e_b) * np.float32(1.0 / 61.0))
    result = np.empty_like(photo)
    alpha_channel = photo[:, :, 3]
    for c, e in enumerate((e_b, e_g, e_r)):
        q = np.clip(np.nan_to_num(e * k), 0.0, 1.0)
        result[:, :, c] = np.minimum((np.float32(255.0) * np.power(q, np.float32(gamma))).astype(np.int32),
                                     alpha_channel)
    result[:, :, 3] = alpha_channel
    lap()
    return result, times
