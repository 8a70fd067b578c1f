#!/usr/bin/python3
"""Times OpenCV on the benchmark image, for the side-by-side kernel benchmarks.

usage: opencv_peer.py RAW WIDTH HEIGHT THREADS OPERATION [ARGUMENT]
RAW holds WIDTH x HEIGHT premultiplied BGRA pixels (bench_blur --dump). Prints the
median wall time of one call in milliseconds. Operations: gaussian SIGMA,
box KSIZE, grey, grey4 (grey, then written back as BGRA with the alpha kept),
transform, lab (BGR to Lab, alpha dropped beforehand), lut (a table on blue,
green and red, alpha kept), hist (256-bin histograms of blue,
green and red), luty (a table on the luma of a YUV conversion and back), dilate
KSIZE, erode KSIZE, dilatef (the mean of the 3 x 3 and 5 x 5 dilations), sobel
(magnitude of the x and y derivatives, back to bytes), disk RADIUS (filter2D with
the normalised disk dx^2 + dy^2 <= r^2 + r), unsharp RADIUS (GaussianBlur of size
2r + 1 with the deviation of our tent, then addWeighted at amount 100 %), multiply
SIZE (cv2.multiply by a SIZE x SIZE noise pattern tiled over the image, scale
1/256), linear SCALE, area SCALE and lanczos SCALE (cv2.resize to SCALE times the
size, truncated, with INTER_LINEAR, INTER_AREA or INTER_LANCZOS4), warp DEGREES
(cv2.warpAffine by the rotation of cv2.getRotationMatrix2D about the centre,
INTER_LINEAR, transparent border), perspective FRACTION (cv2.warpPerspective
of the image onto the quadrilateral whose top corners are pulled in by FRACTION
of the width each, INTER_LINEAR, transparent border), flip (cv2.flip left to
right), rot90 (cv2.rotate clockwise), median KSIZE (medianBlur of the grey image,
made beforehand), median4 KSIZE (the grey of the 4-byte pixels, their red channel,
taken out, through medianBlur and written back into the colour channels with the
alpha kept, as a 4-byte grey image must be), threshold LEVEL (grey conversion, then a binary threshold),
adaptive BLOCK (adaptiveThreshold by the mean of BLOCK x BLOCK on the grey image,
made beforehand), emboss (filter2D with the emboss matrix, then the grey
conversion), motion AMOUNT (filter2D with a horizontal line as long as our motion
trail of AMOUNT), huesat (BGR to HSV_FULL, hue, saturation and the value of red
hues changed through tables, and back; the BGR copy made beforehand), bilateral
SIGMA (cv2.bilateralFilter of the BGR copy at space deviation SIGMA and colour
deviation 25.5, a tenth of the range, the window from SIGMA), medianbgra KSIZE
(medianBlur of the BGRA image itself), nlmeans H (fastNlMeansDenoisingColored of
the BGR copy at strength H for luma and colour, windows 7 and 21; the time of one
call without a warm-up, unless LV_BENCH_RUNS asks for more), ycrcb
(cvtColor of the BGR copy to YCrCb and back), ycrcbfloat (the same on the BGR copy
as floats 0..1), canny RADIUS (grey conversion, GaussianBlur of size 2r + 1 with
the deviation of our tent, then Canny with thresholds 50 and 150), sobelbgr (sobel
on the BGR copy, made beforehand), pencil (pencilSketch of the BGR copy, colour
result), colorize (the BGR copy to HLS, hue 200 degrees and saturation 40 % set,
back to BGR, then addWeighted at 70 % with the copy), highshadow RADIUS (the grey
conversion, GaussianBlur of that radius, then the BGR copy to HLS and back with
the lightness moved through a table), hlslut (the HLS round trip with the table
alone, the part of highshadow that a kept mask leaves), glass RADIUS, underwater AMOUNT and kaleidoscope AMOUNT (cv2.remap by
maps of our displacements, made beforehand: nearest for glass, bilinear with
reflected borders for the other two), mosaic CELL (INTER_AREA down by CELL,
INTER_NEAREST back up), randn SIGMA (cv2.randn into 16-bit noise, added to the
image), crayon (5 x 5 dilation, the image divided by it), hls (the BGR copy to HLS
and back), scale FACTOR (cv2.multiply of every channel by FACTOR), fieldremap
(cv2.remap, bilinear, transparent outside, by the positions x + dx and y + dy of
our mesh warp's displacement field, read as float32 planes from RAW.x and RAW.y),
clahe TILE (the BGR copy to Lab, createCLAHE on L with tiles of about TILE pixels,
and back), localminmax SIZE (erode and dilate over SIZE x SIZE, each channel
stretched between them), blurthreshold RADIUS (GaussianBlur of size 2r + 1 with
our tent's deviation, then a binary threshold at 128), fisheye (cv2.remap, bicubic,
transparent outside, by the map of our circle fisheye at amount 50: inside the
circle through the corners a pixel at distance r samples along its ray at
(r + r^2 / R) / 2; the map made beforehand).
Tone-mapping operations on float planes (the float grey 0..1 made beforehand):
tmchannels (cv2.LUT of the channels through a float gamma table, then cv2.cvtColor
of that to a float grey), tmresult (cv2.convertScaleAbs of three float planes at
255, cv2.merge with the alpha), tmluminance (cv2.minMaxLoc, cv2.log, cv2.sumElems
of the grey), tmdrago (the adaptive logarithmic curve in cv2.log, cv2.exp and
cv2.divide), tmblur (cv2.sepFilter2D with (1, 2, 1) / 4 both ways, replicated
ends), tmdown (cv2.resize to half, INTER_AREA), tmup (cv2.resize of the half grey
to the full size, INTER_NEAREST), tmgradients (cv2.filter2D with (-1, 0, 1) / 2
both ways, cv2.magnitude), tmbilateral (cv2.bilateralFilter of the grey, diameter
9, colour deviation 0.1, space deviation 2, mirrored border), tmdct
(scipy.fft.dctn of the grey, type 1, with THREADS workers), tmxyz (cv2.cvtColor
COLOR_RGB2XYZ of the float RGB copy 0..1), tmminmax (cv2.minMaxLoc of the grey),
tmnormalize (cv2.normalize of the BGRA image to 0..255, NORM_MINMAX).
"""
import os
import statistics
import sys
import time

import cv2
import numpy as np


def median_ms(call, runs=7, warm=True):
    if warm:
        call()  # warm the library and the allocator
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        call()
        times.append((time.perf_counter() - start) * 1000.0)
    return statistics.median(times)


def round_trip(bgr, forward, backward):
    """A call converting bgr with cvtColor code forward and back, into arrays made
    once."""
    there = np.empty_like(bgr)
    back = np.empty_like(bgr)

    def call():
        cv2.cvtColor(bgr, forward, dst=there)
        cv2.cvtColor(there, backward, dst=back)
    return call


def lattice_noise(n):
    """The value noise of lattice points n (uint32 arrays), as our glass kernel's."""
    q = (n << np.uint32(13)) ^ n
    h = (q * (q * q * np.uint32(15731) + np.uint32(789221)) + np.uint32(1376312589)) & np.uint32(0x7FFFFFFF)
    return (1.0 - h.astype(np.float64) / 1073741824.0).astype(np.float32)


def smooth_noise(x, y):
    at = lambda px, py: lattice_noise((px + np.int64(57) * py).astype(np.int64).astype(np.uint32))
    corners = at(x - 1, y - 1) + at(x + 1, y - 1) + at(x - 1, y + 1) + at(x + 1, y + 1)
    sides = at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1)
    return corners / 16 + sides / 8 + at(x, y) / 4


def fold(vx, vy, rho):
    """The kaleidoscope's wedge fold of vectors (vx, vy)."""
    r = np.hypot(vx, vy)
    a = np.mod(np.arctan2(vy, vx) - rho, 2 * np.pi)
    s = np.ceil(a / (np.pi / 3)) - 1
    f = a - s * np.pi / 3
    f = np.where(np.mod(s, 2) == 1, np.pi / 3 - f, f)
    return r * np.cos(f), r * np.sin(f)


def displacement_maps(operation, argument, width, height):
    """Sampling positions of our glass, underwater or kaleidoscope kernel on an
    image of this size, as float32 maps for cv2.remap (made outside the timing)."""
    ys, xs = np.mgrid[0:height, 0:width]
    x = xs.astype(np.float32)
    y = ys.astype(np.float32)
    if operation == "glass":
        f = np.float32(min(width, height) / 960.0)
        r = np.float32(f * argument)
        cx, cy = (x / f).astype(np.int64), (y / f).astype(np.int64)
        n0 = smooth_noise(cx, cy)
        n1 = smooth_noise((x / f + 1).astype(np.int64), cy)
        n2 = smooth_noise(cx, (y / f + 1).astype(np.int64))
        if f > 2:
            gx, gy = ((x - x / f) / f).astype(np.int64), ((y - y / f) / f).astype(np.int64)
            n0 = n0 + smooth_noise(gx, gy)
            n1 = n1 + smooth_noise(gx + 1, gy)
            n2 = n2 + smooth_noise(gx, gy + 1)
        sx = np.clip(x + np.floor((n1 - n0) * r + 0.5), 0, width - 1)
        sy = np.clip(y + np.floor((n2 - n0) * r + 0.5), 0, height - 1)
    elif operation == "underwater":
        amount = np.float32(max(width, height) / 960.0 * argument)
        waves = lambda a: np.sin(a) + np.sin(0.7 * a + 0.3) + np.sin(0.8 * a + 1.0)
        a1 = 2 * np.pi * ((xs / 2 + ys) * 6 / height + 0.5)
        a2 = 2 * np.pi * ((xs + ys / 2) * 6 / width + 0.5)
        sx = x + waves(a1) * amount / 12
        sy = y + waves(a2) * amount / 15
    else:
        rho = 0.01 * np.pi / 180
        k = argument / 100.0 + 1
        mx, my = width * 0.5, height * 0.5
        vx, vy = fold(xs - mx, ys - my, rho)
        vx, vy = fold(vx * k - mx, vy * k - my, rho)
        vx, vy = fold(vx * k - mx, vy * k - my, rho)
        q = width // 4
        sx = vx + int(0.5 * width - q)
        sy = vy + int(0.5 * height - q)
    return sx.astype(np.float32), sy.astype(np.float32)


def tonemap_call(operation, image, width, height, threads):
    """The tone-mapping operations on float planes of the image, into arrays made
    once."""
    grey = cv2.cvtColor(image, cv2.COLOR_BGRA2GRAY).astype(np.float32) / np.float32(255)
    plane = np.empty_like(grey)
    if operation == "tmchannels":
        table = np.power(np.arange(256) / 255.0, 1 / 2.2).astype(np.float32)
        table = np.stack([table] * 4, axis=1).reshape(1, 256, 4)
        colours = np.empty((height, width, 4), dtype=np.float32)

        def channels():
            cv2.LUT(image, table, dst=colours)
            cv2.cvtColor(colours, cv2.COLOR_BGRA2GRAY, dst=plane)
        return channels
    if operation == "tmresult":
        planes = [grey, grey * np.float32(0.8), grey * np.float32(0.6)]
        alpha = np.ascontiguousarray(image[:, :, 3])
        bytes3 = [np.empty((height, width), dtype=np.uint8) for _ in range(3)]
        out = np.empty_like(image)

        def result():
            for p, b in zip(planes, bytes3):
                cv2.convertScaleAbs(p, dst=b, alpha=255)
            cv2.merge(bytes3 + [alpha], dst=out)
        return result
    if operation == "tmluminance":
        logs = np.empty_like(grey)

        def luminance():
            cv2.minMaxLoc(grey)
            cv2.log(grey, dst=logs)
            cv2.sumElems(logs)
        return luminance
    if operation == "tmdrago":
        avlum = 0.3
        m = 1.0 / avlum
        biasp, divider, logmaxlum = np.log(0.85) / -0.693147, np.log10(1.0 + m), np.log(m)
        lw, t1, t2 = np.empty_like(grey), np.empty_like(grey), np.empty_like(grey)

        def drago():
            cv2.multiply(grey, 1.0 / avlum, dst=lw)
            cv2.log(lw, dst=t1)
            cv2.addWeighted(t1, biasp, t1, 0.0, -logmaxlum * biasp, dst=t1)
            cv2.exp(t1, dst=t1)
            cv2.addWeighted(t1, 8.0, t1, 0.0, 2.0, dst=t1)
            cv2.log(t1, dst=t1)
            cv2.add(lw, 1.0, dst=t2)
            cv2.log(t2, dst=t2)
            cv2.divide(t2, t1, dst=plane, scale=1.0 / divider)
        return drago
    if operation == "tmblur":
        k = np.array([0.25, 0.5, 0.25], dtype=np.float32)
        return lambda: cv2.sepFilter2D(grey, cv2.CV_32F, k, k, dst=plane, borderType=cv2.BORDER_REPLICATE)
    if operation == "tmdown":
        half = np.empty((height // 2, width // 2), dtype=np.float32)
        return lambda: cv2.resize(grey, (width // 2, height // 2), dst=half, interpolation=cv2.INTER_AREA)
    if operation == "tmup":
        half = cv2.resize(grey, (width // 2, height // 2), interpolation=cv2.INTER_AREA)
        return lambda: cv2.resize(half, (width, height), dst=plane, interpolation=cv2.INTER_NEAREST)
    if operation == "tmgradients":
        kx = np.array([[-0.5, 0.0, 0.5]], dtype=np.float32)
        ky = kx.T.copy()
        gx, gy = np.empty_like(grey), np.empty_like(grey)

        def gradients():
            cv2.filter2D(grey, cv2.CV_32F, kx, dst=gx, borderType=cv2.BORDER_REPLICATE)
            cv2.filter2D(grey, cv2.CV_32F, ky, dst=gy, borderType=cv2.BORDER_REPLICATE)
            cv2.magnitude(gx, gy, magnitude=plane)
        return gradients
    if operation == "tmbilateral":
        return lambda: cv2.bilateralFilter(grey, 9, 0.1, 2.0, dst=plane, borderType=cv2.BORDER_REFLECT_101)
    if operation == "tmdct":
        import scipy.fft
        return lambda: scipy.fft.dctn(grey, type=1, workers=threads)
    if operation == "tmxyz":
        rgb = cv2.cvtColor(image, cv2.COLOR_BGRA2RGB).astype(np.float32) / np.float32(255)
        xyz = np.empty_like(rgb)
        return lambda: cv2.cvtColor(rgb, cv2.COLOR_RGB2XYZ, dst=xyz)
    if operation == "tmminmax":
        return lambda: cv2.minMaxLoc(grey)
    if operation == "tmnormalize":
        stretched = np.empty_like(image)
        return lambda: cv2.normalize(image, stretched, 0, 255, cv2.NORM_MINMAX)
    sys.exit("unknown operation " + operation)


def main():
    raw, width, height, threads, operation = sys.argv[1:6]
    argument = float(sys.argv[6]) if len(sys.argv) > 6 else 0.0
    width, height = int(width), int(height)
    cv2.setNumThreads(int(threads))
    image = np.fromfile(raw, dtype=np.uint8).reshape(height, width, 4)
    # Results go to arrays made once, as ours do: neither side pays for
    # first-touch page faults inside the timing.
    out = np.empty_like(image)
    if operation == "gaussian":
        call = lambda: cv2.GaussianBlur(image, (0, 0), argument, dst=out, borderType=cv2.BORDER_REPLICATE)
    elif operation == "box":
        k = int(argument)
        call = lambda: cv2.blur(image, (k, k), dst=out, borderType=cv2.BORDER_REPLICATE)
    elif operation == "grey":
        grey = np.empty((height, width), dtype=np.uint8)
        call = lambda: cv2.cvtColor(image, cv2.COLOR_BGRA2GRAY, dst=grey)
    elif operation == "grey4":
        # The grey written back into the four channels with the alpha kept, as ours.
        grey = np.empty((height, width), dtype=np.uint8)

        def grey4():
            cv2.cvtColor(image, cv2.COLOR_BGRA2GRAY, dst=grey)
            cv2.mixChannels([grey, image], [out], [0, 0, 0, 1, 0, 2, 4, 3])
        call = grey4
    elif operation == "transform":
        # A full 4 x 5 matrix on BGRA channels, offsets in the last column.
        matrix = np.array([[0.9, 0.1, 0.05, 0.0, 3.0],
                           [0.1, 0.8, 0.1, 0.0, -2.0],
                           [0.05, 0.2, 0.7, 0.0, 1.0],
                           [0.0, 0.0, 0.0, 1.0, 0.0]], dtype=np.float32)
        call = lambda: cv2.transform(image, matrix, dst=out)
    elif operation == "lab":
        bgr = cv2.cvtColor(image, cv2.COLOR_BGRA2BGR)
        lab = np.empty_like(bgr)
        call = lambda: cv2.cvtColor(bgr, cv2.COLOR_BGR2Lab, dst=lab)
    elif operation == "lut":
        curve = np.clip(np.arange(256) * 0.8 + 20, 0, 255).astype(np.uint8)
        table = np.stack([curve, curve, curve, np.arange(256, dtype=np.uint8)], axis=1).reshape(1, 256, 4)
        call = lambda: cv2.LUT(image, table, dst=out)
    elif operation == "hist":
        call = lambda: [cv2.calcHist([image], [c], None, [256], [0, 256]) for c in range(3)]
    elif operation == "luty":
        curve = np.clip(np.arange(256) * 0.8 + 20, 0, 255).astype(np.uint8)
        ident = np.arange(256, dtype=np.uint8)
        table = np.stack([curve, ident, ident], axis=1).reshape(1, 256, 3)
        yuv = np.empty((height, width, 3), dtype=np.uint8)
        back = np.empty((height, width, 3), dtype=np.uint8)

        def luty():
            cv2.cvtColor(image, cv2.COLOR_BGR2YUV, dst=yuv)
            cv2.LUT(yuv, table, dst=yuv)
            cv2.cvtColor(yuv, cv2.COLOR_YUV2BGR, dst=back)
        call = luty
    elif operation in ("dilate", "erode"):
        k = int(argument)
        element = np.ones((k, k), dtype=np.uint8)
        op = cv2.dilate if operation == "dilate" else cv2.erode
        call = lambda: op(image, element, dst=out)
    elif operation == "dilatef":
        three = np.empty_like(image)
        five = np.empty_like(image)

        def dilatef():
            cv2.dilate(image, np.ones((3, 3), dtype=np.uint8), dst=three)
            cv2.dilate(image, np.ones((5, 5), dtype=np.uint8), dst=five)
            cv2.addWeighted(three, 0.5, five, 0.5, 0.0, dst=out)
        call = dilatef
    elif operation in ("sobel", "sobelbgr"):
        source = cv2.cvtColor(image, cv2.COLOR_BGRA2BGR) if operation == "sobelbgr" else image
        gx = np.empty(source.shape, dtype=np.float32)
        gy = np.empty(source.shape, dtype=np.float32)
        magnitude = np.empty(source.shape, dtype=np.float32)
        edges = np.empty_like(source)

        def sobel():
            cv2.Sobel(source, cv2.CV_32F, 1, 0, dst=gx, borderType=cv2.BORDER_REPLICATE)
            cv2.Sobel(source, cv2.CV_32F, 0, 1, dst=gy, borderType=cv2.BORDER_REPLICATE)
            cv2.magnitude(gx, gy, magnitude=magnitude)
            cv2.convertScaleAbs(magnitude, dst=edges)
        call = sobel
    elif operation == "disk":
        r = int(argument)
        y, x = np.mgrid[-r:r + 1, -r:r + 1]
        disk = (x * x + y * y <= r * r + r).astype(np.float32)
        disk /= disk.sum()
        call = lambda: cv2.filter2D(image, -1, disk, dst=out, borderType=cv2.BORDER_REPLICATE)
    elif operation == "unsharp":
        r = int(argument)
        # The tent of weights r + 1 - |k| has the variance ((r + 1)^2 - 1) / 6.
        sigma = (((r + 1) ** 2 - 1) / 6.0) ** 0.5
        blurred = np.empty_like(image)

        def unsharp():
            cv2.GaussianBlur(image, (2 * r + 1, 2 * r + 1), sigma, dst=blurred, borderType=cv2.BORDER_REPLICATE)
            cv2.addWeighted(image, 2.0, blurred, -1.0, 0.0, dst=out)
        call = unsharp
    elif operation == "canny":
        r = int(argument)
        sigma = (((r + 1) ** 2 - 1) / 6.0) ** 0.5
        grey = np.empty((height, width), dtype=np.uint8)
        blurred = np.empty_like(grey)
        edges = np.empty_like(grey)

        def canny():
            cv2.cvtColor(image, cv2.COLOR_BGRA2GRAY, dst=grey)
            cv2.GaussianBlur(grey, (2 * r + 1, 2 * r + 1), sigma, dst=blurred, borderType=cv2.BORDER_REPLICATE)
            cv2.Canny(blurred, 50, 150, edges=edges)
        call = canny
    elif operation == "pencil":
        bgr = cv2.cvtColor(image, cv2.COLOR_BGRA2BGR)
        call = lambda: cv2.pencilSketch(bgr, sigma_s=60, sigma_r=0.07, shade_factor=0.05)
    elif operation == "multiply":
        size = int(argument)
        rng = np.random.default_rng(256)
        pattern = rng.integers(0, 256, (size, size, 4), dtype=np.uint8)
        pattern[:, :, 3] = 255
        # The tiled pattern is made once, outside the timing.
        tiled = np.ascontiguousarray(np.tile(pattern, (height // size + 1, width // size + 1, 1))[:height, :width])
        call = lambda: cv2.multiply(image, tiled, dst=out, scale=1.0 / 256)
    elif operation == "scale4":
        # Every channel of the BGRA pixels times argument / 100 (opacity).
        factor = argument / 100.0
        call = lambda: cv2.multiply(image, (factor, factor, factor, factor), dst=out)
    elif operation == "addbgr":
        # argument added to the three colour channels, saturating (level test).
        call = lambda: cv2.add(image, (argument, argument, argument, 0), dst=out)
    elif operation in ("linear", "area", "lanczos"):
        size = (int(width * argument), int(height * argument))
        resized = np.empty((size[1], size[0], 4), dtype=np.uint8)
        mode = {"linear": cv2.INTER_LINEAR, "area": cv2.INTER_AREA, "lanczos": cv2.INTER_LANCZOS4}[operation]
        call = lambda: cv2.resize(image, size, dst=resized, interpolation=mode)
    elif operation == "warp":
        matrix = cv2.getRotationMatrix2D((width / 2.0, height / 2.0), argument, 1.0)
        call = lambda: cv2.warpAffine(image, matrix, (width, height), dst=out, flags=cv2.INTER_LINEAR,
                                      borderMode=cv2.BORDER_CONSTANT, borderValue=(0, 0, 0, 0))
    elif operation == "perspective":
        corners = np.float32([[0, 0], [width, 0], [width, height], [0, height]])
        pulled = np.float32([[argument * width, 0], [(1 - argument) * width, 0], [width, height], [0, height]])
        matrix = cv2.getPerspectiveTransform(corners, pulled)
        call = lambda: cv2.warpPerspective(image, matrix, (width, height), dst=out, flags=cv2.INTER_LINEAR,
                                           borderMode=cv2.BORDER_CONSTANT, borderValue=(0, 0, 0, 0))
    elif operation == "flip":
        call = lambda: cv2.flip(image, 1, dst=out)
    elif operation == "rot90":
        turned = np.empty((width, height, 4), dtype=np.uint8)
        call = lambda: cv2.rotate(image, cv2.ROTATE_90_CLOCKWISE, dst=turned)
    elif operation == "fisheye":
        ys, xs = np.mgrid[0:height, 0:width]
        cx, cy = width // 2, height // 2
        R = np.hypot(max(width - cx, cx), max(height - cy, cy))
        dx, dy = cx - xs.astype(np.float64), cy - ys.astype(np.float64)
        r = np.hypot(dx, dy)
        scale = np.where(r > 0, (r + (r * r / R - r) * 0.5) / np.where(r > 0, r, 1), 0)
        inside = r < R
        mapx = np.where(inside, cx - dx * scale, xs).astype(np.float32)
        mapy = np.where(inside, cy - dy * scale, ys).astype(np.float32)
        del ys, xs, dx, dy, r, scale, inside
        call = lambda: cv2.remap(image, mapx, mapy, cv2.INTER_CUBIC, dst=out, borderMode=cv2.BORDER_CONSTANT,
                                 borderValue=0)
    elif operation == "median":
        grey = cv2.cvtColor(image, cv2.COLOR_BGRA2GRAY)
        smooth = np.empty_like(grey)
        call = lambda: cv2.medianBlur(grey, int(argument), dst=smooth)
    elif operation == "median4":
        red = np.empty((height, width), dtype=np.uint8)
        smooth = np.empty_like(red)

        def median4():
            cv2.extractChannel(image, 2, dst=red)
            cv2.medianBlur(red, int(argument), dst=smooth)
            cv2.mixChannels([smooth, image], [out], [0, 0, 0, 1, 0, 2, 4, 3])
        call = median4
    elif operation == "threshold":
        grey = np.empty((height, width), dtype=np.uint8)
        binary = np.empty_like(grey)

        def threshold():
            cv2.cvtColor(image, cv2.COLOR_BGRA2GRAY, dst=grey)
            cv2.threshold(grey, argument, 255, cv2.THRESH_BINARY, dst=binary)
        call = threshold
    elif operation == "adaptive":
        grey = cv2.cvtColor(image, cv2.COLOR_BGRA2GRAY)
        binary = np.empty_like(grey)
        call = lambda: cv2.adaptiveThreshold(grey, 255, cv2.ADAPTIVE_THRESH_MEAN_C, cv2.THRESH_BINARY,
                                             int(argument), 7, dst=binary)
    elif operation == "emboss":
        matrix = np.array([[1, 1, 0], [1, 0, -1], [0, -1, -1]], dtype=np.float32)
        embossed = np.empty_like(image)
        grey = np.empty((height, width), dtype=np.uint8)

        def emboss():
            cv2.filter2D(image, -1, matrix, dst=embossed, delta=128, borderType=cv2.BORDER_REFLECT_101)
            cv2.cvtColor(embossed, cv2.COLOR_BGRA2GRAY, dst=grey)
        call = emboss
    elif operation == "motion":
        # Our trail: 3 L (count - 1) / count pixels, L = amount * half diagonal / 2500.
        length = argument * ((width // 2) ** 2 + (height // 2) ** 2) ** 0.5 / 2500.0
        count = max(16, int(length))
        taps = int(round(3 * length * (count - 1) / count)) + 1
        line = np.full((1, taps), 1.0 / taps, dtype=np.float32)
        call = lambda: cv2.filter2D(image, -1, line, dst=out, anchor=(taps - 1, 0),
                                    borderType=cv2.BORDER_REFLECT_101)
    elif operation == "huesat":
        # Hue 30 degrees on, saturation 1.2 times, and the value 0.8 times where the
        # hue was red (within 45 degrees of 0), through HSV_FULL (hue 0..255) and back.
        bgr = cv2.cvtColor(image, cv2.COLOR_BGRA2BGR)
        hsv = np.empty_like(bgr)
        back = np.empty_like(bgr)
        steps = np.arange(256)
        hue_lut = ((steps + 21) % 256).astype(np.uint8)
        sat_lut = np.clip(steps * 1.2, 0, 255).astype(np.uint8)
        dark_lut = (steps * 0.8).astype(np.uint8)
        red_lut = np.where((steps <= 32) | (steps >= 224), 255, 0).astype(np.uint8)

        def huesat():
            cv2.cvtColor(bgr, cv2.COLOR_BGR2HSV_FULL, dst=hsv)
            h, s, v = cv2.split(hsv)
            red = cv2.LUT(h, red_lut)
            cv2.copyTo(cv2.LUT(v, dark_lut), red, v)
            cv2.merge([cv2.LUT(h, hue_lut), cv2.LUT(s, sat_lut), v], dst=hsv)
            cv2.cvtColor(hsv, cv2.COLOR_HSV2BGR_FULL, dst=back)
        call = huesat
    elif operation == "bilateral":
        bgr = cv2.cvtColor(image, cv2.COLOR_BGRA2BGR)
        smooth = np.empty_like(bgr)
        call = lambda: cv2.bilateralFilter(bgr, -1, 25.5, argument, dst=smooth)
    elif operation == "medianbgra":
        call = lambda: cv2.medianBlur(image, int(argument), dst=out)
    elif operation == "nlmeans":
        bgr = cv2.cvtColor(image, cv2.COLOR_BGRA2BGR)
        clean = np.empty_like(bgr)
        call = lambda: cv2.fastNlMeansDenoisingColored(bgr, clean, argument, argument, 7, 21)
    elif operation == "ycrcb":
        call = round_trip(cv2.cvtColor(image, cv2.COLOR_BGRA2BGR), cv2.COLOR_BGR2YCrCb, cv2.COLOR_YCrCb2BGR)
    elif operation == "ycrcbfloat":
        bgr = cv2.cvtColor(image, cv2.COLOR_BGRA2BGR).astype(np.float32) / np.float32(255)
        ycc = np.empty_like(bgr)
        back = np.empty_like(bgr)

        def ycrcbfloat():
            cv2.cvtColor(bgr, cv2.COLOR_BGR2YCrCb, dst=ycc)
            cv2.cvtColor(ycc, cv2.COLOR_YCrCb2BGR, dst=back)
        call = ycrcbfloat
    elif operation == "colorize":
        bgr = cv2.cvtColor(image, cv2.COLOR_BGRA2BGR)
        hls = np.empty_like(bgr)
        back = np.empty_like(bgr)
        mixed = np.empty_like(bgr)

        def colorize():
            cv2.cvtColor(bgr, cv2.COLOR_BGR2HLS, dst=hls)
            hls[:, :, 0] = 100  # 200 degrees, halved by OpenCV
            hls[:, :, 2] = 102  # 40 %
            cv2.cvtColor(hls, cv2.COLOR_HLS2BGR, dst=back)
            cv2.addWeighted(back, 0.7, bgr, 0.3, 0, dst=mixed)
        call = colorize
    elif operation in ("highshadow", "hlslut"):
        bgr = cv2.cvtColor(image, cv2.COLOR_BGRA2BGR)
        grey = np.empty((height, width), dtype=np.uint8)
        blurred = np.empty_like(grey)
        hls = np.empty_like(bgr)
        back = np.empty_like(bgr)
        steps = np.arange(256)
        lift = np.clip(steps + (255 - steps) * steps / 510.0, 0, 255).astype(np.uint8)
        radius = int(argument)

        def hlslut():
            cv2.cvtColor(bgr, cv2.COLOR_BGR2HLS, dst=hls)
            hls[:, :, 1] = cv2.LUT(hls[:, :, 1], lift)
            cv2.cvtColor(hls, cv2.COLOR_HLS2BGR, dst=back)

        def highshadow():
            cv2.cvtColor(image, cv2.COLOR_BGRA2GRAY, dst=grey)
            cv2.GaussianBlur(grey, (2 * radius + 1, 2 * radius + 1), 0, dst=blurred)
            hlslut()
        call = highshadow if operation == "highshadow" else hlslut
    elif operation in ("glass", "underwater", "kaleidoscope"):
        mapx, mapy = displacement_maps(operation, argument, width, height)
        if operation == "glass":
            call = lambda: cv2.remap(image, mapx, mapy, cv2.INTER_NEAREST, dst=out)
        else:
            call = lambda: cv2.remap(image, mapx, mapy, cv2.INTER_LINEAR, dst=out, borderMode=cv2.BORDER_REFLECT_101)
    elif operation == "fieldremap":
        mapx = np.fromfile(raw + ".x", dtype=np.float32).reshape(height, width)
        mapy = np.fromfile(raw + ".y", dtype=np.float32).reshape(height, width)
        call = lambda: cv2.remap(image, mapx, mapy, cv2.INTER_LINEAR, dst=out, borderMode=cv2.BORDER_CONSTANT,
                                 borderValue=0)
    elif operation == "mosaic":
        cell = int(argument)
        small = np.empty((height // cell, width // cell, 4), dtype=np.uint8)

        def mosaic():
            cv2.resize(image, (width // cell, height // cell), dst=small, interpolation=cv2.INTER_AREA)
            cv2.resize(small, (width, height), dst=out, interpolation=cv2.INTER_NEAREST)
        call = mosaic
    elif operation == "randn":
        noise = np.empty((height, width, 4), dtype=np.int16)

        def randn():
            cv2.randn(noise, 0, argument)
            cv2.add(image, noise, dst=out, dtype=cv2.CV_8U)
        call = randn
    elif operation == "crayon":
        dilated = np.empty_like(image)
        element = np.ones((5, 5), dtype=np.uint8)

        def crayon():
            cv2.dilate(image, element, dst=dilated)
            cv2.divide(image, dilated, dst=out, scale=255)
        call = crayon
    elif operation == "hls":
        call = round_trip(cv2.cvtColor(image, cv2.COLOR_BGRA2BGR), cv2.COLOR_BGR2HLS, cv2.COLOR_HLS2BGR)
    elif operation == "scale":
        call = lambda: cv2.multiply(image, (argument, argument, argument, argument), dst=out)
    elif operation == "clahe":
        # The BGR copy to Lab, CLAHE on L (tiles of ARGUMENT pixels, clip limit 2),
        # and back.
        bgr = cv2.cvtColor(image, cv2.COLOR_BGRA2BGR)
        lab = np.empty_like(bgr)
        back = np.empty_like(bgr)
        tiles = (max(1, width // int(argument)), max(1, height // int(argument)))
        clahe = cv2.createCLAHE(clipLimit=2.0, tileGridSize=tiles)

        def equalize():
            cv2.cvtColor(bgr, cv2.COLOR_BGR2LAB, dst=lab)
            lab[:, :, 0] = clahe.apply(lab[:, :, 0])
            cv2.cvtColor(lab, cv2.COLOR_LAB2BGR, dst=back)
        call = equalize
    elif operation == "localminmax":
        # Erosion and dilation over ARGUMENT x ARGUMENT, then each channel stretched
        # between them: (v - min) * 254 / (max - min).
        element = np.ones((int(argument), int(argument)), dtype=np.uint8)
        low = np.empty_like(image)
        high = np.empty_like(image)
        span = np.empty_like(image)
        shifted = np.empty_like(image)

        def stretch():
            cv2.erode(image, element, dst=low, borderType=cv2.BORDER_REFLECT_101)
            cv2.dilate(image, element, dst=high, borderType=cv2.BORDER_REFLECT_101)
            cv2.subtract(high, low, dst=span)
            cv2.subtract(image, low, dst=shifted)
            cv2.divide(shifted, span, dst=out, scale=254)
        call = stretch
    elif operation == "blurthreshold":
        # GaussianBlur of size 2r + 1 with the deviation of our tent of radius r,
        # then every channel to 0 or 255 at 128.
        r = int(argument)
        sigma = (((r + 1) ** 2 - 1) / 6.0) ** 0.5
        blurred = np.empty_like(image)

        def posterize():
            cv2.GaussianBlur(image, (2 * r + 1, 2 * r + 1), sigma, dst=blurred, borderType=cv2.BORDER_REPLICATE)
            cv2.threshold(blurred, 127, 255, cv2.THRESH_BINARY, dst=out)
        call = posterize
    elif operation.startswith("tm"):
        call = tonemap_call(operation, image, width, height, int(threads))
    else:
        sys.exit("unknown operation " + operation)
    if operation == "nlmeans":
        # Tens of seconds a call on the whole image, of which the first touch of the
        # library and the result is a small part: one call, no warm-up, unless
        # LV_BENCH_RUNS asks for that many after a warm-up (a full run).
        runs = int(os.environ.get("LV_BENCH_RUNS", "0") or 0)
        print("%.3f" % (median_ms(call, runs) if runs > 0 else median_ms(call, 1, warm=False)))
        return
    # The other denoisers take seconds a call on the whole image: fewer runs of them.
    print("%.3f" % median_ms(call, runs=3 if operation in ("bilateral", "pencil", "tmbilateral", "tmdct") else 7))


if __name__ == "__main__":
    main()
