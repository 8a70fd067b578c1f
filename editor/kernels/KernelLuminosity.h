#pragma once

// ColorUtil::getL and ColorUtil::setL on eight pixels at once, in the vector types
// of KernelSimd: the same operations in the same order and precision, so the
// results are theirs bit for bit (kernels are built without contraction).

#include "KernelSimd.h"

namespace KernelLuminosity {

using KernelSimd::v8f;
using KernelSimd::anyLane;
using KernelSimd::v8i;

// The luminosity of channels 0..255: 0.3 r + 0.59 g + 0.11 b rounded half up, as
// getL sums it in double and rounds it as a float. For bytes that is exactly
// (30 r + 59 g + 11 b + 50) / 100 in integers (the sum is below 2^15, and
// x * 5243 >> 19 divides such sums by 100), without the double lanes.
LV_KERNEL_INLINE v8i luminosity(v8i r, v8i g, v8i b)
{
    return ((r * 30 + g * 59 + b * 11 + 50) * 5243) >> 19;
}

// v x 255 as a byte: the float product rounded half up (as floor(x + 0.5) in
// double gives it: the fraction is exact in float), NaN and values below 0 to 0,
// above 255 to 255.
LV_KERNEL_INLINE v8i byteOf(v8f v)
{
    v8f x = v * 255.0f;
    const v8f zero = {};
    const v8f top = zero + 255.0f;
    x = x > zero ? x : zero;
    x = x < top ? x : top;
    const v8i q = __builtin_convertvector(x, v8i);
    return q - ((x - __builtin_convertvector(q, v8f)) >= 0.5f);
}

// setLuminosity on colours already divided by 255 (R, G, B: byte / 255.0f, from a
// table, say); the results are bytes in r, g, b.
LV_KERNEL_INLINE void setLuminosityOfUnits(v8f R, v8f G, v8f B, v8i l, v8i &r, v8i &g, v8i &b)
{
    const v8f d = __builtin_convertvector(l, v8f) / 255.0f - ((0.3f * R + 0.59f * G) + 0.11f * B);
    R += d;
    G += d;
    B += d;
    const v8f L = (0.3f * R + 0.59f * G) + 0.11f * B;
    // qMin(a, b) is a < b ? a : b, qMax(a, b) is a < b ? b : a.
    const v8f gb = G < B ? G : B;
    const v8f n = R < gb ? R : gb;
    const v8f GB = G < B ? B : G;
    const v8f x = R < GB ? GB : R;
    const v8f zero = {};
    const v8f one = zero + 1.0f;
    // Most groups need neither correction: their divisions are skipped.
    const v8i low = n < zero;
    if (anyLane(low)) {
        R = low ? L + (R - L) * L / (L - n) : R;
        G = low ? L + (G - L) * L / (L - n) : G;
        B = low ? L + (B - L) * L / (L - n) : B;
    }
    const v8i high = x > one;
    if (anyLane(high)) {
        R = high ? L + (R - L) * (one - L) / (x - L) : R;
        G = high ? L + (G - L) * (one - L) / (x - L) : G;
        B = high ? L + (B - L) * (one - L) / (x - L) : B;
    }
    r = byteOf(R);
    g = byteOf(G);
    b = byteOf(B);
}

// Moves the colours to the luminosity l (0..255), keeping them inside 0..1 by
// pulling them toward their luminosity; each result a byte.
LV_KERNEL_INLINE void setLuminosity(v8i &r, v8i &g, v8i &b, v8i l)
{
    setLuminosityOfUnits(__builtin_convertvector(r, v8f) / 255.0f, __builtin_convertvector(g, v8f) / 255.0f,
                         __builtin_convertvector(b, v8f) / 255.0f, l, r, g, b);
}

} // namespace KernelLuminosity
