#pragma once

// ColorUtil::RgbToHsl and ColorUtil::HslToRgb on eight pixels at once, in the
// vector types of KernelSimd: the same integer and single-precision steps in the
// same order, so that every lane equals the per-pixel result (kernels are built
// without contraction). The two integer divisions of RgbToHsl are taken in
// floats: numerators below 2^17 over whole divisors leave no rounding that could
// cross an integer, and the conversion back truncates toward zero as the integer
// division does. Always inlined, for the kernels' AVX2 clones; vectors go by
// reference, so that a baseline clone may call them too.

#include "KernelSimd.h"

namespace KernelHsl {

using KernelSimd::v8f;
using KernelSimd::v8i;

// Hue 0..359 (-1 for a grey), saturation and lightness 0..255 of channels 0..255.
LV_KERNEL_INLINE void rgbToHsl(const v8i &r, const v8i &g, const v8i &b, v8i &h, v8i &s, v8i &l)
{
    const v8i mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const v8i mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
    const v8i diff = mx - mn;
    const v8i sum = mx + mn;
    l = (sum + 1) >> 1;
    const v8i grey = diff == 0;
    const v8i one = v8i{} + 1;
    const v8i den = sum < 255 ? sum : 510 - sum;
    const v8i sat = __builtin_convertvector(__builtin_convertvector(diff * 255 + (den >> 1), v8f)
                                                / __builtin_convertvector(grey ? one : den, v8f),
                                            v8i);
    const v8i rMax = r == mx;
    const v8i gMax = g == mx;
    const v8i num = rMax ? g - b : (gMax ? b - r : r - g);
    const v8i q = __builtin_convertvector(__builtin_convertvector(num * 60 + (diff >> 1), v8f)
                                              / __builtin_convertvector(grey ? one : diff, v8f),
                                          v8i);
    const v8i hue = rMax ? (q < 0 ? q + 360 : q) : (gMax ? q + 120 : q + 240);
    h = grey ? v8i{} - 1 : hue;
    s = grey ? v8i{} : sat;
}

// The channels of hue h (-1..359), saturation s and lightness l (0..255); a grey
// hue, no saturation or no lightness gives l in all three.
LV_KERNEL_INLINE void hslToRgb(const v8i &h, const v8i &s, const v8i &l, v8i &r, v8i &g, v8i &b)
{
    const v8f S = __builtin_convertvector(s, v8f) / 255.0f;
    const v8f L = __builtin_convertvector(l, v8f) / 255.0f;
    const v8f q = L <= 0.5f ? (1.0f + S) * L : S + L - S * L;
    const v8f p = 2.0f * L - q;
    const v8f d = q - p;
    // ColorUtil's component: p + (q - p) t / 60 below 60, q up to 180, p + (240 - t)
    // (q - p) / 60 up to 240, p beyond; the two products are the same numbers.
    auto channel = [p, q, d](v8i t) LV_KERNEL_LAMBDA {
        const v8i u = t < 60 ? t : 240 - t;
        v8f c = p + d * __builtin_convertvector(u, v8f) / 60.0f;
        c = ((t >= 60) & (t < 180)) ? q : c;
        c = t >= 240 ? p : c;
        return KernelSimd::truncateToByte(c * 255.0f);
    };
    v8i tr = h + 120;
    tr = tr > 360 ? tr - 360 : tr;
    v8i tb = h - 120;
    tb = tb < 0 ? tb + 360 : tb;
    const v8i grey = (h < 0) | (s == 0) | (l == 0);
    const v8i R = grey ? l : channel(tr), G = grey ? l : channel(h), B = grey ? l : channel(tb);
    r = R;
    g = G;
    b = B;
}

} // namespace KernelHsl
