#!/usr/bin/python3
"""The photos of healingquality_opencv.sh: realistic 640 x 480 scenes made here
from fixed seeds (no outside photo), each with the blemish a user paints over and
the mask of the healing stroke over it.

cases() gives, per case, (name, truth, photo, mask, rect): truth the scene as BGR
bytes, photo the same with the blemish painted in, mask the 8-bit stroke (255
inside; the blemish lies MARGIN pixels inside its edge, as a stroke covers a spot
with some room to spare), rect (x, y, width, height) its bounding rectangle.
Blemishes are dark
(a spot far from the surroundings' colour) or of the surroundings' mean colour
(a smudge the search cannot tell from the scene by its colour); holes run from
30 x 30 to 120 x 80; every scene carries the sensor noise of a camera."""

import numpy as np
import cv2

WIDTH, HEIGHT = 640, 480
# The margin (pixels) between the blemish and the edge of the stroke over it.
MARGIN = 5


def _noise(rng, sigma, shape=(HEIGHT, WIDTH)):
    return rng.normal(0.0, sigma, shape)


def _smooth_noise(rng, scale, shape=(HEIGHT, WIDTH), ksize=None):
    """Gaussian noise blurred to features of about scale pixels, normalised to
    unit deviation."""
    n = rng.normal(0.0, 1.0, shape).astype(np.float32)
    n = cv2.GaussianBlur(n, ksize or (0, 0), scale)
    return n / max(float(n.std()), 1e-6)


def _grid():
    return np.mgrid[0:HEIGHT, 0:WIDTH].astype(np.float32)


def _bgr(channels):
    return np.clip(np.dstack(channels), 0, 255).round().astype(np.uint8)


def _camera(rng, image, sigma=2.0):
    """The photo as a camera gives it: sensor noise on every channel."""
    return np.clip(image.astype(np.float32) + rng.normal(0.0, sigma, image.shape), 0, 255).round().astype(np.uint8)


def lawn(rng):
    """Mown grass: fine blades, streaked upwards, shaded in bands."""
    y, x = _grid()
    blades = _smooth_noise(rng, 1.0, ksize=(1, 9))
    tufts = _smooth_noise(rng, 6.0)
    band = 8.0 * np.sin(x / 37.0)
    g = 120 + 28 * blades + 10 * tufts + band
    return _bgr((40 + 10 * blades + 0.3 * band, g, 60 + 16 * blades + 0.5 * band))


def bricks(rng):
    """A brick wall: 22-pixel courses of 54-pixel bricks in running bond, each brick
    its own red, 3-pixel mortar."""
    y, x = _grid()
    course = (y // 22).astype(int)
    shifted = x + (course % 2) * 27
    brick = (shifted // 54).astype(int)
    mortar = ((y % 22) < 3) | ((shifted % 54) < 3)
    tint = rng.normal(0.0, 14.0, (course.max() + 1, brick.max() + 2))[course, brick]
    grain = _smooth_noise(rng, 1.5)
    b = np.where(mortar, 150, 55 + 0.4 * tint) + 6 * grain
    g = np.where(mortar, 160, 70 + 0.6 * tint) + 6 * grain
    r = np.where(mortar, 165, 150 + tint) + 8 * grain
    return _bgr((b, g, r))


def sky(rng):
    """A clear sky: deep blue at the top to pale at the horizon, no texture."""
    y, x = _grid()
    t = y / HEIGHT + 0.1 * x / WIDTH
    return _bgr((230 - 20 * t, 140 + 60 * t, 70 + 110 * t))


def face(rng):
    """A cheek in close-up: skin lit from the left, rounding off into shadow, with
    faint pores."""
    y, x = _grid()
    d = np.hypot((x - 220) / 420.0, (y - 200) / 360.0)
    light = np.clip(1.0 - 0.55 * d * d, 0.3, 1.0)
    pores = _smooth_noise(rng, 1.2)
    blotch = _smooth_noise(rng, 20.0)
    return _bgr((150 * light + 2.5 * pores + 3 * blotch,
                 172 * light + 2.5 * pores + 2 * blotch,
                 228 * light + 2.0 * pores + 4 * blotch))


def horizon(rng):
    """Sea under a hazy sky: the horizon a slightly tilted straight edge, small
    waves below it."""
    y, x = _grid()
    line = 238 + 0.06 * (x - WIDTH / 2)
    sea = y > line
    waves = _smooth_noise(rng, 1.5, ksize=(3, 15)) * np.clip((y - line) / 120.0, 0.2, 1.0)
    t = np.clip((y - line) / (HEIGHT - line.min()), 0, 1)
    b = np.where(sea, 120 - 30 * t + 14 * waves, 215 - 0.08 * y)
    g = np.where(sea, 95 - 20 * t + 10 * waves, 195 - 0.05 * y)
    r = np.where(sea, 40 - 10 * t + 6 * waves, 175 + 0.02 * y)
    return _bgr((b, g, r))


def wood(rng):
    """A plank: grain lines 9 pixels apart, wandering with the growth rings."""
    y, x = _grid()
    warp = 14 * _smooth_noise(rng, 30.0)
    grain = np.sin((y + 0.08 * x + warp) * 2 * np.pi / 9.0)
    fine = _smooth_noise(rng, 0.8, ksize=(1, 11))
    v = 26 * grain + 6 * fine
    return _bgr((60 + 0.5 * v, 105 + 0.8 * v, 160 + v))


def gravel(rng):
    """A gravel path: stones of 4 to 10 pixels, each its own grey-brown, with dark
    gaps between them."""
    image = np.full((HEIGHT, WIDTH, 3), 70.0, np.float32)
    for _ in range(9000):
        cx, cy = rng.uniform(0, WIDTH), rng.uniform(0, HEIGHT)
        ax, ay = rng.uniform(2, 5), rng.uniform(2, 5)
        tone = rng.uniform(95, 185)
        colour = (tone * 0.85, tone * 0.95, tone)
        cv2.ellipse(image, (int(cx), int(cy)), (int(ax), int(ay)), float(rng.uniform(0, 180)), 0, 360, colour, -1,
                    cv2.LINE_AA)
    return np.clip(image, 0, 255).astype(np.uint8)


def pole(rng):
    """A lamp post against a plastered wall: a dark vertical bar 14 pixels wide
    across the picture, the wall evenly lit with a faint texture."""
    y, x = _grid()
    plaster = _smooth_noise(rng, 2.0)
    wall = 200 - 0.05 * x + 3 * plaster
    post = np.abs(x - 331) < 7
    shade = np.abs(x - 331) / 7.0
    return _bgr((np.where(post, 40 + 25 * shade, wall - 15),
                 np.where(post, 45 + 25 * shade, wall - 5),
                 np.where(post, 50 + 25 * shade, wall)))


def fabric(rng):
    """Woven cloth: a twill of 6-pixel threads, warp and weft shaded apart."""
    y, x = _grid()
    warp = ((x + y) // 6 % 2) == 0
    thread = np.where(warp, np.sin((x % 6) * np.pi / 6), np.sin((y % 6) * np.pi / 6))
    fuzz = _smooth_noise(rng, 0.7)
    v = np.where(warp, 40, 0) * thread + 5 * fuzz
    return _bgr((120 + v, 60 + 0.6 * v, 50 + 0.4 * v))


# name, scene, hole (x, y, width, height), blemish ("dark" or "like": the
# surroundings' mean colour), the stroke's shape ("round" or "rect").
CASES = (
    ("lawn, 60 x 40 dark", lawn, (300, 220, 60, 40), "dark", "round"),
    ("bricks, 120 x 80 dark", bricks, (260, 190, 120, 80), "dark", "rect"),
    ("sky, 120 x 80 dark", sky, (250, 100, 120, 80), "dark", "round"),
    ("face, 30 x 30 dark", face, (300, 230, 30, 30), "dark", "round"),
    ("horizon, 80 x 60 like", horizon, (280, 205, 80, 60), "like", "round"),
    ("wood, 120 x 80 like", wood, (260, 200, 120, 80), "like", "rect"),
    ("gravel, 60 x 60 dark", gravel, (290, 210, 60, 60), "dark", "round"),
    ("pole, 40 x 80 like", pole, (311, 200, 40, 80), "like", "rect"),
    ("fabric, 60 x 40 like", fabric, (290, 220, 60, 40), "like", "round"),
    ("face, 60 x 40 like", face, (420, 300, 60, 40), "like", "round"),
)


def _mask(hole, shape):
    x, y, w, h = hole
    mask = np.zeros((HEIGHT, WIDTH), np.uint8)
    if shape == "rect":
        mask[y:y + h, x:x + w] = 255
    else:
        cv2.ellipse(mask, (x + w // 2, y + h // 2), (w // 2, h // 2), 0, 0, 360, 255, -1)
    return mask


def cases():
    out = []
    for index, (name, scene, hole, blemish, shape) in enumerate(CASES):
        rng = np.random.default_rng(1000 + index)
        truth = _camera(rng, scene(rng))
        mask = _mask(hole, shape)
        photo = truth.copy()
        inside = mask > 0
        # The blemish lies under the stroke with the margin a user leaves around it.
        spot = cv2.erode(mask, np.ones((2 * MARGIN + 1, 2 * MARGIN + 1), np.uint8)) > 0
        if blemish == "dark":
            # A dark spot with a soft rim.
            soft = cv2.GaussianBlur(spot.astype(np.float32), (0, 0), 1.5)[..., None]
            dark = np.array((18, 16, 22), np.float32)
            photo = np.clip(photo * (1 - soft) + dark * soft, 0, 255).round().astype(np.uint8)
        else:
            ring = (cv2.dilate(mask, np.ones((9, 9), np.uint8)) > 0) & ~inside
            photo[spot] = truth[ring].mean(axis=0).round().astype(np.uint8)
        photo[~inside] = truth[~inside]
        out.append((name, truth, photo, mask, hole))
    return out


def psnr(truth, healed, mask):
    """PSNR (dB) of healed against truth over the mask's pixels, the three channels."""
    inside = mask > 0
    d = truth[inside].astype(np.float64) - healed[inside].astype(np.float64)
    mse = float(np.mean(d * d))
    return 99.0 if mse == 0 else 10.0 * np.log10(255.0 * 255.0 / mse)
