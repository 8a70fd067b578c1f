#pragma once

// Eight pixels of a separable blend mode at once (ColorUtil::BlendNormal ..
// ColorUtil::BlendPinLight), lane by lane as ColorBlend::pixel computes each,
// followed by the premultiplied clamp. Always inlined, for the kernels' clones
// (KernelSimd.h); vectors go in and out by reference, as a 256-bit value handed
// across a function boundary changes its ABI where AVX is not enabled.

#include "ColorBlend.h"
#include "KernelSimd.h"

#include <type_traits>
#include <utility>

namespace KernelBlendLanes {

using KernelSimd::v8f;
using KernelSimd::v8i;
using KernelSimd::v8u;

// n / d truncated, lane by lane, for numerators 0 .. 255 * 255 and divisors
// 1 .. 255. The float quotient is correctly rounded, so it is off the exact one by
// less than 255 * 255 / d * 2^-24, well below 1 / d, the least distance from a
// fraction of d to a whole number: its truncation is the integer quotient.
LV_KERNEL_INLINE v8i quotient(const v8i &n, const v8i &d)
{
    return __builtin_convertvector(__builtin_convertvector(n, v8f) / __builtin_convertvector(d, v8f), v8i);
}

// One channel of the modes that divide by the top (ColorBlend::dividesByTop), as
// ColorBlend::channel computes it; lanes whose divisor would be 0 divide by 1 and
// take the mode's own result for that top instead.
template <int Mode>
LV_KERNEL_INLINE v8i dividingChannel(const v8i &B, const v8i &T)
{
    const v8i zero = {};
    const v8i one = zero + 1;
    const v8i full = zero + 255;
    if constexpr (Mode == ColorUtil::BlendColorBurn) {
        const v8i q = quotient((255 - B) * 255, T == 0 ? one : T);
        return T == 0 ? zero : ColorBlend::maxOf(255 - q, zero);
    } else if constexpr (Mode == ColorUtil::BlendColorDodge) {
        const v8i q = quotient(B * 255, T == 255 ? one : 255 - T);
        return T == 255 ? full : ColorBlend::minOf(q, full);
    } else {
        static_assert(Mode == ColorUtil::BlendVividLight, "a mode that divides by the top");
        // Below 128 a burn by 2 T, from 128 a dodge by 511 - 2 T: one division.
        const v8i low = T < 128;
        const v8i d = low ? (T == 0 ? one : 2 * T) : (T == 255 ? one : 511 - 2 * T);
        const v8i q = quotient((low ? 255 - B : B) * 255, d);
        const v8i c = low ? ColorBlend::maxOf(255 - q, zero) : ColorBlend::minOf(q, full);
        return T == 0 ? zero : (T == 255 ? full : c);
    }
}

// over (the top) on base by Mode, each lane at its own opacity in percent, into
// out, with every colour lowered to the base's alpha, which the result keeps.
// Opacities are not negative; an opacity of 0 leaves the base (clamped), as
// ColorBlend::pixel does. Where ColorBlend::pixel scales a lane's opacity by the
// top's alpha over the base's (a translucent top over a base that is not
// transparent), that opacity must be at most 100, so that the scaled one is an
// exact quotient.
template <int Mode>
LV_KERNEL_INLINE void blend(const v8u &base, const v8u &over, const v8i &opacity, v8u &out)
{
    static_assert(Mode >= ColorUtil::BlendNormal && Mode <= ColorUtil::BlendPinLight, "a separable mode");
    const v8i bA = __builtin_convertvector(base >> 24, v8i);
    const v8i tA = __builtin_convertvector(over >> 24, v8i);
    const v8i scaled = (bA != 0) & (tA != 255);
    v8i lanesOpacity = opacity;
    if (KernelSimd::anyLane(scaled)) {
        const v8i one = v8i{} + 1;
        lanesOpacity = scaled ? quotient(tA * opacity, bA == 0 ? one : bA) : lanesOpacity;
    }
    const v8i partial = lanesOpacity < 100;
    const bool anyPartial = KernelSimd::anyLane(partial);
    auto channel = [&](int shift) LV_KERNEL_LAMBDA {
        const v8i b = __builtin_convertvector((base >> shift) & 255, v8i);
        const v8i t = __builtin_convertvector((over >> shift) & 255, v8i);
        v8i c;
        if constexpr (ColorBlend::dividesByTop(Mode))
            c = dividingChannel<Mode>(b, t);
        else
            c = ColorBlend::channel<v8i>(b, t, Mode);
        if (anyPartial)
            c = partial ? b + (c - b) * lanesOpacity / 100 : c;
        c &= 255;
        return c < bA ? c : bA;
    };
    const v8i r = channel(16);
    const v8i g = channel(8);
    const v8i b = channel(0);
    out = __builtin_convertvector(bA, v8u) << 24 | __builtin_convertvector(r, v8u) << 16
          | __builtin_convertvector(g, v8u) << 8 | __builtin_convertvector(b, v8u);
}

} // namespace KernelBlendLanes

// X(mode) for every mode 0 .. ColorUtil::BlendLuminosity: a row loop of each mode
// defined as a function of its own (LV_KERNEL_CLONES, which not every compiler of
// the tree takes on a function template), so that the compiler meets one mode at a
// time rather than all of them within one function, and the table of them.
#define LV_BLEND_MODES(X)                                                                                          \
    X(0) X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(15) X(16) X(17) X(18) X(19)  \
    X(20) X(21) X(22) X(23) X(24)
static_assert(ColorUtil::BlendLuminosity == 24, "LV_BLEND_MODES lists every mode");
