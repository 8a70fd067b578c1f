#pragma once

#include <cstdint>

// One pixel's four channels (blue, green, red, alpha: memory order) as 32-bit
// lanes of a 16-byte vector, and back. Written as byte shuffles, which the
// kernels' AVX2 clones turn into a few instructions; callers inline them into
// those clones (they are always inlined).
namespace PixelLanes {

typedef int32_t v4i __attribute__((vector_size(16)));
typedef uint8_t v16b __attribute__((vector_size(16)));
typedef uint32_t v4u __attribute__((vector_size(16)));
typedef float v4f __attribute__((vector_size(16)));

#define LV_PIXEL_LANES_INLINE inline __attribute__((always_inline))

LV_PIXEL_LANES_INLINE v4i expand(uint32_t p)
{
    const v4u word = {p, 0, 0, 0};
    const v16b zero = {};
#if defined(__clang__)
    return (v4i)__builtin_shufflevector((v16b)word, zero, 0, 16, 16, 16, 1, 16, 16, 16, 2, 16, 16, 16, 3, 16, 16, 16);
#else
    const v16b spread = {0, 16, 16, 16, 1, 16, 16, 16, 2, 16, 16, 16, 3, 16, 16, 16};
    return (v4i)__builtin_shuffle((v16b)word, zero, spread);
#endif
}

// The four channels as floats.
LV_PIXEL_LANES_INLINE v4f expandFloat(uint32_t p)
{
    return __builtin_convertvector(expand(p), v4f);
}

// The low bytes of the four lanes (each 0..255).
LV_PIXEL_LANES_INLINE uint32_t pack(v4i c)
{
#if defined(__clang__)
    const v16b bytes = (v16b)c;
    return ((v4u)__builtin_shufflevector(bytes, bytes, 0, 4, 8, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0))[0];
#else
    const v16b gather = {0, 4, 8, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    return ((v4u)__builtin_shuffle((v16b)c, gather))[0];
#endif
}

// The lanes with each colour lowered to the alpha (lane 3).
LV_PIXEL_LANES_INLINE v4i clampToAlpha(v4i c)
{
    const v4i alpha = {c[3], c[3], c[3], c[3]};
    return c < alpha ? c : alpha;
}

} // namespace PixelLanes
