#pragma once

// Gaussian noise by Box-Muller, four samples at a time. A sample takes a pair of
// draws u1, u2 (u1 = 0 counts as 1) and moves a level c of a pixel with alpha
// to trunc(c + a sqrt(c) + b) within 0 .. alpha, where in float
//   rho = sqrt(-2 logf(u1)),  t = float(2 pi) u2,
//   a = f rho cosf(t) / 1280,  b = f rho sinf(t) 255 / 256
// (floatPair, floatLevel). The library's logf, cosf and sinf would cost most of
// the time here; instead rho, the cosine and the sine come from polynomials in
// double to within 1e-12 of their value, and a, b and the sum in double. That
// sum lies within 2^-20 of |a| sqrt(c) + |b|, plus 2^-32, of the float form's:
// there a and b lie within 6 units of 2^-24 of their exact values (over the
// draws u can take, logf errs by under 1.3 units of 2^-24 of its value, cosf
// and sinf by under 1.1, and each of the four roundings by 1), and the sums'
// roundings in double stay below 2^-40. Where the levels at both ends of that
// interval differ (the level is a monotone function of the sum), the lane takes
// the float form's level instead, about 3 samples in 10^5 at amount 100. So
// every level is the float form's.

#include "KernelSimd.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace KernelBoxMuller {

typedef double v4d __attribute__((vector_size(32)));
typedef uint64_t v4ul __attribute__((vector_size(32)));
typedef float v4f __attribute__((vector_size(16)));
typedef int32_t v4i __attribute__((vector_size(16)));
typedef uint32_t v4u __attribute__((vector_size(16)));
using KernelSimd::v8f;

// The square roots of the levels 0 .. 255.
inline const double *levelRoots()
{
    struct Table
    {
        double v[256];
    };
    static const Table table = [] {
        Table t;
        for (int c = 0; c < 256; ++c)
            t.v[c] = std::sqrt(double(c));
        return t;
    }();
    return table.v;
}

// The float form's a and b of the pair u1, u2 for the factor f (amount / 4).
inline void floatPair(float f, float u1, float u2, float &a, float &b)
{
    const float rho = std::sqrt(-2.0f * std::log(u1 == 0.0f ? 1.0f : u1));
    const float angle = float(2.0 * M_PI) * u2;
    a = f * rho * std::cos(angle) * 0.00078125f;
    b = f * rho * std::sin(angle) * 0.99609375f;
}

// The float form's level of c moved by a and b.
inline int floatLevel(int c, int alpha, float a, float b)
{
    const int v = int(double(c) + double(a) * levelRoots()[c] + double(b));
    return std::min(std::max(v, 0), alpha);
}

// c[0] + c[1] z + ... + c[5] z^5 in three short chains (Estrin's scheme).
LV_KERNEL_INLINE v4d polynomial5(v4d z, const double (&c)[6])
{
    const v4d z2 = z * z;
    return (z * c[1] + c[0]) + z2 * ((z * c[3] + c[2]) + z2 * (z * c[5] + c[4]));
}

// The natural logarithm of each u (positive, normal) to within 4e-14 of it:
// u = 2^e m with m in [sqrt(1/2), sqrt(2)], log m = 2 atanh(s) for
// s = (m - 1) / (m + 1), |s| <= 0.1716, by the series 2 s sum s^2k / (2k + 1)
// to k = 7 (the rest is below 2^-44 of the sum). m - 1 and m + 1 are exact.
LV_KERNEL_INLINE v4d logOf(v4f u)
{
    v4i bits;
    std::memcpy(&bits, &u, sizeof bits);
    v4i e = (bits >> 23) - 127;
    const v4i mantissa = (bits & 0x7fffff) | 0x3f800000;
    v4f m;
    std::memcpy(&m, &mantissa, sizeof m);
    const v4i above = m > 1.41421356f;
    m = above ? m * 0.5f : m;
    e -= above;
    const v4d md = __builtin_convertvector(m, v4d);
    const v4d s = (md - 1.0) / (md + 1.0);
    const v4d z = s * s, z2 = z * z, z4 = z2 * z2;
    const v4d low = (z * (2.0 / 3.0) + 2.0) + z2 * (z * (2.0 / 7.0) + 2.0 / 5.0);
    const v4d high = (z * (2.0 / 11.0) + 2.0 / 9.0) + z2 * (z * (2.0 / 15.0) + 2.0 / 13.0);
    constexpr double ln2 = 0.693147180559945309417232121458176568L;
    return __builtin_convertvector(e, v4d) * ln2 + s * (low + z4 * high);
}

// The sine and cosine of each angle t in [0, 8) to within 1e-12 of them: t = n
// pi/2 + r with |r| <= pi/4 (plus rounding), n the nearest whole number of t
// 2/pi, and the Taylor series of sin r to r^13 and cos r to r^12 (the rest is
// below 6e-13 of the value). pi/2 is taken in three parts, the first two of 24
// bits, so that n times them and the first two subtractions are exact: r is then
// off by under 2^-52 of itself plus 1e-30, and no angle here (t is a float below
// 8) lies nearer than 1e-8 to a multiple of pi/2.
LV_KERNEL_INLINE void sinCos(v4f t, v4d &sine, v4d &cosine)
{
    // pi/2 = part1 + part2 + part3 + (under 1e-31).
    constexpr double part1 = 0x1.921fb6p+0, part2 = -0x1.777a5cp-25, part3 = -0x1.ee59d9cceba4p-50;
    // 1.5 * 2^52: adding it rounds to a whole number, kept in the low bits.
    constexpr double shifter = 6755399441055744.0;
    constexpr double twoOverPi = 2.0 / M_PI;
    static constexpr double sinTerms[6] = {-1.0 / 6.0, 1.0 / 120.0, -1.0 / 5040.0, 1.0 / 362880.0,
                                           -1.0 / 39916800.0, 1.0 / 6227020800.0};
    static constexpr double cosTerms[6] = {-0.5, 1.0 / 24.0, -1.0 / 720.0, 1.0 / 40320.0, -1.0 / 3628800.0,
                                           1.0 / 479001600.0};
    const v4d x = __builtin_convertvector(t, v4d);
    const v4d shifted = x * twoOverPi + shifter;
    const v4d n = shifted - shifter;
    v4ul quarter;
    std::memcpy(&quarter, &shifted, sizeof quarter);
    const v4d r = ((x - n * part1) - n * part2) - n * part3;
    const v4d z = r * r;
    const v4d s = r + r * z * polynomial5(z, sinTerms);
    const v4d c = z * polynomial5(z, cosTerms) + 1.0;
    // Odd quarters swap sine and cosine; the sine is negative in quarters 2 and
    // 3, the cosine in 1 and 2.
    const v4ul swap = (quarter & 1) != 0;
    const v4d sw = swap ? c : s, cw = swap ? s : c;
    v4ul sineBits, cosineBits;
    std::memcpy(&sineBits, &sw, sizeof sineBits);
    std::memcpy(&cosineBits, &cw, sizeof cosineBits);
    sineBits ^= (quarter & 2) << 62;
    cosineBits ^= ((quarter + 1) & 2) << 62;
    std::memcpy(&sine, &sineBits, sizeof sine);
    std::memcpy(&cosine, &cosineBits, sizeof cosine);
}

// The square root of each x (0 or from 1e-7 to 100) to within 1e-12 of it,
// without a division: the processor's estimate of 1 / sqrt(x) in float (within
// 2^-11 of it) refined by two of Newton's steps in double, each of which squares
// the relative error (times 1.5), then times x. (The square root instruction
// that both builds have takes two lanes, as long as the four-lane one of AVX.)
LV_KERNEL_INLINE v4d squareRoot(v4d x)
{
#if defined(__SSE__)
    const v4f xf = __builtin_convertvector(x, v4f);
    __m128 estimate;
    std::memcpy(&estimate, &xf, sizeof estimate);
    estimate = _mm_rsqrt_ps(estimate);
    v4f yf;
    std::memcpy(&yf, &estimate, sizeof yf);
    v4d y = __builtin_convertvector(yf, v4d);
    const v4d half = x * 0.5;
    y = y * (1.5 - half * y * y);
    y = y * (1.5 - half * y * y);
    const v4d zero = {};
    return x > zero ? x * y : zero;
#else
    for (int i = 0; i < 4; ++i)
        x[i] = std::sqrt(x[i]);
    return x;
#endif
}

LV_KERNEL_INLINE v4d magnitude(v4d v)
{
    v4ul bits;
    std::memcpy(&bits, &v, sizeof bits);
    bits &= ~(uint64_t(1) << 63);
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The first of the four pairs at u (u1, u2 in turn) and the second.
LV_KERNEL_INLINE void fourPairs(const float *u, v4f &u1, v4f &u2)
{
    v8f both;
    std::memcpy(&both, u, sizeof both);
    u1 = __builtin_shufflevector(both, both, 0, 2, 4, 6);
    u2 = __builtin_shufflevector(both, both, 1, 3, 5, 7);
}

// The levels of c moved by a and b within 0 .. alpha, and in unsure the lanes
// (-1) whose level the float form's roundings could change.
LV_KERNEL_INLINE v4i movedLevels(v4d a, v4d b, v4i c, v4i alpha, const double *roots, v4i &unsure)
{
    const v4d root = {roots[c[0]], roots[c[1]], roots[c[2]], roots[c[3]]};
    const v4d move = a * root;
    const v4d sum = (__builtin_convertvector(c, v4d) + move) + b;
    const v4d margin = (magnitude(move) + magnitude(b)) * (1.0 / 1048576.0) + 1.0 / 4294967296.0;
    const v4i zero = {};
    v4i low = __builtin_convertvector(sum - margin, v4i);
    v4i high = __builtin_convertvector(sum + margin, v4i);
    low = low < zero ? zero : low;
    low = low > alpha ? alpha : low;
    high = high < zero ? zero : high;
    high = high > alpha ? alpha : high;
    unsure = low != high;
    return low;
}

// The four pixels at src (pixels i .. i + 3 of the stretch) into dst: red,
// green and blue moved by the samples 3 i, 3 i + 1, 3 i + 2 (with mono all
// three by sample i), whose a and b are a[s] and b[s], pair u[2 s], u[2 s + 1].
LV_KERNEL_INLINE void fourPixels(const float *u, const double *a, const double *b, const uint32_t *src,
                                 uint32_t *dst, int i, bool mono, float f, const double *roots)
{
    v4u p;
    std::memcpy(&p, src, sizeof p);
    const v4i alpha = v4i(p >> 24);
    v4u out = p & 0xff000000u;
    const int step = mono ? 1 : 3;
    for (int channel = 0; channel < 3; ++channel) {
        const int first = mono ? i : 3 * i + channel;
        const v4d sa = {a[first], a[first + step], a[first + 2 * step], a[first + 3 * step]};
        const v4d sb = {b[first], b[first + step], b[first + 2 * step], b[first + 3 * step]};
        const int shift = 16 - 8 * channel;
        const v4i c = v4i(p >> shift & 0xffu);
        v4i unsure;
        v4i level = movedLevels(sa, sb, c, alpha, roots, unsure);
        if (KernelSimd::anyLane(__builtin_shufflevector(unsure, unsure, 0, 1, 2, 3, 0, 1, 2, 3))) {
            for (int k = 0; k < 4; ++k) {
                if (unsure[k]) {
                    const int s = first + k * step;
                    float fa, fb;
                    floatPair(f, u[2 * s], u[2 * s + 1], fa, fb);
                    level[k] = floatLevel(c[k], alpha[k], fa, fb);
                }
            }
        }
        out |= v4u(level) << shift;
    }
    std::memcpy(dst, &out, sizeof out);
}

// The most pixels movePixels takes in one stretch.
constexpr int kStretch = 64;

// The n pixels of src moved by Gaussian noise of factor f into dst, sample s
// (three a pixel, or with mono one) taking the pair u[2 s], u[2 s + 1]. Stretch
// by stretch, the steps each over all its samples (the logarithms, the sines
// and cosines, a and b, then the pixels), so that the long chains of
// neighbouring samples overlap.
LV_KERNEL_INLINE void movePixels(const float *u, const uint32_t *src, uint32_t *dst, int n, bool mono, float f)
{
    const double *roots = levelRoots();
    const int perPixel = mono ? 1 : 3;
    float draws[2 * 3 * kStretch];
    double a[3 * kStretch], b[3 * kStretch], c[3 * kStretch];
    for (int x0 = 0; x0 < n; x0 += kStretch) {
        const int m = std::min(kStretch, n - x0);
        // The samples of whole groups of four pixels; past the last pixel's,
        // pairs of 0.5 (their pixels are padding, transparent black).
        const int samples = perPixel * m, padded = perPixel * ((m + 3) / 4 * 4);
        std::memcpy(draws, u + 2 * perPixel * x0, size_t(2 * samples) * sizeof(float));
        std::fill(draws + 2 * samples, draws + 2 * padded, 0.5f);
        for (int s = 0; s < padded; s += 4) {
            v4f u1, u2;
            fourPairs(draws + 2 * s, u1, u2);
            const v4f zero = {};
            const v4d minusTwoLog = logOf(u1 == zero ? zero + 1.0f : u1) * -2.0;
            std::memcpy(a + s, &minusTwoLog, sizeof minusTwoLog);
        }
        for (int s = 0; s < padded; s += 4) {
            v4f u1, u2;
            fourPairs(draws + 2 * s, u1, u2);
            v4d sine, cosine;
            sinCos(float(2.0 * M_PI) * u2, sine, cosine);
            std::memcpy(b + s, &sine, sizeof sine);
            std::memcpy(c + s, &cosine, sizeof cosine);
        }
        for (int s = 0; s < padded; s += 4) {
            const v4d fRho = squareRoot(KernelSimd::loadAs<v4d>(a + s)) * double(f);
            const v4d va = fRho * KernelSimd::loadAs<v4d>(c + s) * double(0.00078125f), vb = fRho * KernelSimd::loadAs<v4d>(b + s) * 0.99609375;
            std::memcpy(a + s, &va, sizeof va);
            std::memcpy(b + s, &vb, sizeof vb);
        }
        int i = 0;
        for (; i + 4 <= m; i += 4)
            fourPixels(draws, a, b, src + x0 + i, dst + x0 + i, i, mono, f, roots);
        if (i < m) {
            uint32_t in[4] = {}, out[4];
            std::memcpy(in, src + x0 + i, size_t(m - i) * 4);
            fourPixels(draws, a, b, in, out, i, mono, f, roots);
            std::memcpy(dst + x0 + i, out, size_t(m - i) * 4);
        }
    }
}

} // namespace KernelBoxMuller
