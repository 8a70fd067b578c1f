#pragma once

// The arithmetic of the blend modes (ColorUtil::BlendMode), inline so that a band
// kernel that picks the mode once per band gets a loop with the mode folded in.
// ColorUtil::blendPixel and ColorUtil::blendValue are these functions; the OpenCL
// program "blend" repeats them.

#include "ColorUtil.h"

#include <QtGlobal>
#include <cstdlib>

namespace ColorBlend {

#define LV_BLEND_INLINE inline __attribute__((always_inline))

// Minimum, maximum and absolute value of ints or of GCC vectors of ints.
template <class V>
LV_BLEND_INLINE V minOf(V a, V b)
{
    return a < b ? a : b;
}
template <class V>
LV_BLEND_INLINE V maxOf(V a, V b)
{
    return a < b ? b : a;
}
template <class V>
LV_BLEND_INLINE V absOf(V a)
{
    return a < 0 ? -a : a;
}

// Modes whose channel divides by a value of the top: channel must not run them on
// a vector of ints (a zero divisor in any lane would trap); vectors of lanes divide
// in float with the zero divisors replaced.
constexpr bool dividesByTop(int mode)
{
    return mode == ColorUtil::BlendColorBurn || mode == ColorUtil::BlendColorDodge
           || mode == ColorUtil::BlendVividLight;
}

// One channel of the separable modes 0..20; the base for any other mode. V is int
// or a GCC vector of ints (lane by lane, for modes that do not divide by the top).
template <class V>
LV_BLEND_INLINE V channel(V B, V T, int mode)
{
    const V zero = V{};
    const V full = V{} + 255;
    switch (mode) {
    case ColorUtil::BlendNormal:
        return T;
    case ColorUtil::BlendScreen:
        return 255 - (((255 - B) * (255 - T)) >> 8);
    case ColorUtil::BlendMultiply:
        return (B * T) >> 8;
    case ColorUtil::BlendOverlay:
        return B < 128 ? (B * T) >> 7 : 255 - (((255 - B) * (255 - T)) >> 7);
    case ColorUtil::BlendHardLight:
        return T < 128 ? (B * T) >> 7 : 255 - (((255 - B) * (255 - T)) >> 7);
    case ColorUtil::BlendAdd:
        return minOf(B + T, full);
    case ColorUtil::BlendLinearBurn:
        return maxOf(B + T - 256, zero);
    case ColorUtil::BlendLighten:
        return maxOf(B, T);
    case ColorUtil::BlendDarken:
        return minOf(B, T);
    case ColorUtil::BlendAverage:
        return (B + T) >> 1;
    case ColorUtil::BlendDifference:
        return absOf(B - T);
    case ColorUtil::BlendNegation:
        return 255 - absOf(255 - B - T);
    case ColorUtil::BlendColorBurn:
        return T == 0 ? zero : maxOf(255 - (255 - B) * 255 / T, zero);
    case ColorUtil::BlendColorDodge:
        return T == 255 ? full : minOf(B * 255 / (255 - T), full);
    case ColorUtil::BlendExclusion:
        return B + T - ((B * T) >> 7);
    case ColorUtil::BlendXor:
        return B ^ T;
    case ColorUtil::BlendSoftLight: {
        const V m = (B * T) >> 8;
        const V s = 255 - (((255 - B) * (255 - T)) >> 8);
        return m + (((s - m) * B) >> 8);
    }
    case ColorUtil::BlendLinearLight:
        return minOf(maxOf(B + 2 * T - 256, zero), full);
    case ColorUtil::BlendVividLight:
        return T < 128 ? (T == 0 ? zero : maxOf(255 - (255 - B) * 255 / (2 * T), zero))
                       : (T == 255 ? full : minOf(B * 255 / (511 - 2 * T), full));
    case ColorUtil::BlendHardMix:
        return B + T > 255 ? full : zero;
    case ColorUtil::BlendPinLight:
        return T < 128 ? minOf(B, 2 * T) : maxOf(B, 2 * T - 256);
    default:
        return B;
    }
}

inline int sat(int r, int g, int b)
{
    return qMax(r, qMax(g, b)) - qMin(r, qMin(g, b));
}

// The colour's channels, largest to smallest (ties in the order red, green, blue),
// given the saturation s.
inline void setSat(int &r, int &g, int &b, int s)
{
    int *c[3] = {&r, &g, &b};
    // Insertion sort, largest first, keeping ties in place.
    for (int i = 1; i < 3; ++i) {
        for (int j = i; j > 0 && *c[j] > *c[j - 1]; --j)
            qSwap(c[j], c[j - 1]);
    }
    int &max = *c[0];
    int &mid = *c[1];
    int &min = *c[2];
    if (max > min) {
        mid = (mid - min) * s / (max - min);
        max = s;
    } else {
        mid = max = 0;
    }
    min = 0;
}

// top over base (both 0xAARRGGBB) by the mode at opacity percent, scaled by the
// top's alpha relative to the base's; the result keeps the base's alpha.
LV_BLEND_INLINE unsigned int pixel(unsigned int base, unsigned int top, int mode, int opacity)
{
    if (opacity <= 0)
        return base;
    const int bA = int(base >> 24);
    const int bR = int((base >> 16) & 255), bG = int((base >> 8) & 255), bB = int(base & 255);
    const int tA = int(top >> 24);
    const int tR = int((top >> 16) & 255), tG = int((top >> 8) & 255), tB = int(top & 255);
    int r = bR, g = bG, b = bB;
    switch (mode) {
    case ColorUtil::BlendHue:
        r = tR, g = tG, b = tB;
        setSat(r, g, b, sat(bR, bG, bB));
        ColorUtil::setL(r, g, b, ColorUtil::getL(bR, bG, bB));
        break;
    case ColorUtil::BlendSaturation:
        setSat(r, g, b, sat(tR, tG, tB));
        ColorUtil::setL(r, g, b, ColorUtil::getL(bR, bG, bB));
        break;
    case ColorUtil::BlendColor:
        r = tR, g = tG, b = tB;
        ColorUtil::setL(r, g, b, ColorUtil::getL(bR, bG, bB));
        break;
    case ColorUtil::BlendLuminosity:
        ColorUtil::setL(r, g, b, ColorUtil::getL(tR, tG, tB));
        break;
    default:
        r = channel<int>(bR, tR, mode);
        g = channel<int>(bG, tG, mode);
        b = channel<int>(bB, tB, mode);
        break;
    }
    if (bA != 0 && tA != 255)
        opacity = tA * opacity / bA;
    if (opacity < 100) {
        r = bR + (r - bR) * opacity / 100;
        g = bG + (g - bG) * opacity / 100;
        b = bB + (b - bB) * opacity / 100;
    }
    return (unsigned(bA) << 24) | (unsigned(r & 255) << 16) | (unsigned(g & 255) << 8) | unsigned(b & 255);
}

// The blend of a value with itself, moved amount percent of the way from the value.
inline int value(int v, int mode, int amount)
{
    if (amount <= 0)
        return v;
    const int result = channel<int>(v, v, mode);
    if (amount >= 100)
        return result;
    return v + (result - v) * amount / 100;
}

#undef LV_BLEND_INLINE

} // namespace ColorBlend
