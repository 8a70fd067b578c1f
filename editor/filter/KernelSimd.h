#pragma once

// Shared by the band kernels' sources: vector types of the compiler's vector
// extension and the clone attribute of hot loops. Kernels are built with
// -ffp-contract=off, so every float expression keeps the order it is written in.

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
// An AVX2 version beside the baseline one, chosen when the library loads.
#define LV_KERNEL_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define LV_KERNEL_CLONES
#endif

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
// For loops whose lanes are doubles: an AVX-512 version too, which holds eight
// doubles in a register where AVX2 holds four.
#define LV_KERNEL_CLONES_WIDE __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define LV_KERNEL_CLONES_WIDE LV_KERNEL_CLONES
#endif

#define LV_KERNEL_INLINE inline __attribute__((always_inline))
// For lambdas passed to the inlined line engines.
#define LV_KERNEL_LAMBDA __attribute__((always_inline))

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#include <immintrin.h>
// For the helpers below and the eights given to them, in AVX2 instructions.
#define LV_KERNEL_AVX2_INLINE inline __attribute__((target("avx2"), always_inline))
#endif

namespace KernelSimd {

typedef float v8f __attribute__((vector_size(32)));
typedef int32_t v8i __attribute__((vector_size(32)));
typedef uint32_t v8u __attribute__((vector_size(32)));
typedef uint8_t v8b __attribute__((vector_size(8)));

// True when any lane of the comparison result m is set.
LV_KERNEL_INLINE bool anyLane(v8i m)
{
    uint64_t words[4];
    std::memcpy(words, &m, sizeof words);
    return (words[0] | words[1] | words[2] | words[3]) != 0;
}

// The eight bytes at p as lanes. Each half's four bytes come as one word spread
// over four lanes and shifted: GCC takes the conversion of an 8-byte vector apart
// byte by byte, each through a general register.
LV_KERNEL_INLINE v8i load8(const uint8_t *p)
{
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    const int32_t lo = int32_t(uint32_t(w)), hi = int32_t(uint32_t(w >> 32));
    const v8i words = {lo, lo, lo, lo, hi, hi, hi, hi};
    const v8i shifts = {0, 8, 16, 24, 0, 8, 16, 24};
    return words >> shifts & 255;
}

// The low byte of each lane to p, through one byte shuffle (for the same reason).
LV_KERNEL_INLINE void store8(uint8_t *p, v8i v)
{
    typedef uint8_t Bytes __attribute__((vector_size(32)));
    const Bytes bytes = Bytes(v);
    const v8b b = __builtin_shufflevector(bytes, bytes, 0, 4, 8, 12, 16, 20, 24, 28);
    std::memcpy(p, &b, sizeof b);
}

// Clamps to 0..255 (NaN gives 0) and truncates toward zero.
LV_KERNEL_INLINE v8i truncateToByte(v8f v)
{
    const v8f zero = {};
    const v8f top = zero + 255.0f;
    v = v > zero ? v : zero;
    v = v < top ? v : top;
    return __builtin_convertvector(v, v8i);
}

// Lowers each channel of the two pixels in v (blue, green, red, alpha) to the alpha.
LV_KERNEL_INLINE v8i premultipliedClamp(v8i v)
{
#if defined(__clang__)
    const v8i alpha = __builtin_shufflevector(v, v, 3, 3, 3, 3, 7, 7, 7, 7);
#else
    const v8i alphaIndex = {3, 3, 3, 3, 7, 7, 7, 7};
    const v8i alpha = __builtin_shuffle(v, alphaIndex);
#endif
    return v < alpha ? v : alpha;
}

// Four channel vectors of eight pixels as 0xAARRGGBB words, each colour lowered to
// the alpha.
LV_KERNEL_INLINE v8u packPremultiplied(v8i a, v8i r, v8i g, v8i b)
{
    return __builtin_convertvector(b < a ? b : a, v8u) | __builtin_convertvector(g < a ? g : a, v8u) << 8
           | __builtin_convertvector(r < a ? r : a, v8u) << 16 | __builtin_convertvector(a, v8u) << 24;
}

// A value of type V (a vector, or one element) read from or written to p,
// which need not be aligned for V.
template <typename V, typename E>
LV_KERNEL_INLINE V loadAs(const E *p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename V, typename E>
LV_KERNEL_INLINE void storeAs(E *p, V v)
{
    std::memcpy(p, &v, sizeof v);
}

// Calls eight(in, out) on each group of eight 32-bit pixels of a row; the last few
// pixels go through a zero-padded copy.
template <typename Eight>
LV_KERNEL_INLINE void forEightPixels(const uint8_t *src, uint8_t *dst, int width, Eight eight)
{
    int x = 0;
    for (; x + 8 <= width; x += 8)
        eight(src + 4 * x, dst + 4 * x);
    if (x < width) {
        uint8_t in[32] = {};
        uint8_t out[32];
        std::memcpy(in, src + 4 * x, size_t(4 * (width - x)));
        eight(in, out);
        std::memcpy(dst + 4 * x, out, size_t(4 * (width - x)));
    }
}

// forEightPixels for groups that may be written around the caches: eight(in, out,
// stream) on each group of eight pixels, the zero-padded last group with stream false.
template <typename Eight>
LV_KERNEL_INLINE void forEightPixels(const uint32_t *src, uint32_t *dst, int width, bool stream, Eight eight)
{
    int x = 0;
    for (; x + 8 <= width; x += 8)
        eight(src + x, dst + x, stream);
    if (x < width) {
        uint32_t in[8] = {};
        uint32_t out[8];
        std::memcpy(in, src + x, size_t(width - x) * 4);
        eight(in, out, false);
        std::memcpy(dst + x, out, size_t(width - x) * 4);
    }
}

// Results larger than this go around the caches (putEight with stream): the
// destination is not read for ownership, and the caches keep the source.
constexpr long long kStreamBytes = 32LL << 20;

// Whether a result of width x height 4-byte pixels is one to write around the caches.
inline bool streamsResult(long long width, long long height)
{
    return width * height * 4 > kStreamBytes;
}

// Eight results at d: with stream (and d on a 32-byte boundary) around the caches.
// The eight then fill half a line; a group 16 bytes past a boundary would leave
// two lines part written in the write-combining buffers, which the processor
// flushes in pieces (slower than storing through the caches).
LV_KERNEL_INLINE void putEight(uint32_t *d, v8u p, bool stream)
{
#if defined(__SSE2__)
    if (stream && (reinterpret_cast<uintptr_t>(d) & 31) == 0) {
        __m128i halves[2];
        std::memcpy(halves, &p, sizeof halves);
        _mm_stream_si128(reinterpret_cast<__m128i *>(d), halves[0]);
        _mm_stream_si128(reinterpret_cast<__m128i *>(d + 4), halves[1]);
        return;
    }
#endif
    std::memcpy(d, &p, sizeof p);
}

#if defined(LV_KERNEL_AVX2_INLINE)
// forEightPixels for eights in AVX2 instructions, on 4-byte pixels given as bytes or
// as words: eight(in, out, stream) on each group of eight pixels, the zero-padded
// last group with stream false; stream only where dst lies on a 32-byte boundary.
template <typename T, typename Eight>
LV_KERNEL_AVX2_INLINE void forEightPixelsAvx2(const T *src, T *dst, int width, bool stream, Eight eight)
{
    constexpr int per = 4 / int(sizeof(T));
    stream = stream && (reinterpret_cast<uintptr_t>(dst) & 31) == 0;
    int x = 0;
    for (; x + 8 <= width; x += 8)
        eight(src + per * x, dst + per * x, stream);
    if (x < width) {
        T in[8 * per] = {};
        T out[8 * per];
        std::memcpy(in, src + per * x, size_t(4 * (width - x)));
        eight(in, out, false);
        std::memcpy(dst + per * x, out, size_t(4 * (width - x)));
    }
}

// Eight results at out: with stream around the caches (out on a 32-byte boundary).
LV_KERNEL_AVX2_INLINE void putEightAvx2(void *out, __m256i o, bool stream)
{
    if (stream)
        _mm256_stream_si256(reinterpret_cast<__m256i *>(out), o);
    else
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), o);
}
#endif

// Streamed results reach memory before the band reports itself done.
inline void endStream(bool stream)
{
#if defined(__SSE2__)
    if (stream)
        _mm_sfence();
#endif
}

} // namespace KernelSimd
