#include "KernelLab.h"

#include "ColorUtil.h"
#include "KernelBand.h"
#include "KernelSimd.h"

#include <cstring>

namespace {

typedef double v4d __attribute__((vector_size(32)));
typedef float v4f __attribute__((vector_size(16)));
typedef long long v4l __attribute__((vector_size(32)));
typedef int32_t v4i __attribute__((vector_size(16)));
using KernelSimd::v8f;
using KernelSimd::v8i;

// Pixels a run: the row goes through each step for a run of pixels before the
// next step, so that the long chains of the cube roots of a run follow one
// another with nothing between them and many are under way at once.
constexpr int kRun = 256;

// Beyond this distance from RgbToLab's cube root, that of rootOf4 never lies (it
// lies within 5e-16 of it for every float X, Y and Z).
constexpr double kRootSlack = 1e-14;

// The first part of the cube roots of the eight t = v·inverse (v at p, any from 0
// up), without a division: t^(-1/3) within about 1e-5 from a guess off the float
// bits and two Newton steps in float, to r.
LV_KERNEL_INLINE void inverseRootGuess8(const float *p, float inverse, float *r)
{
    v8f v;
    std::memcpy(&v, p, sizeof v);
    const v8f t = v * inverse;
    v8i bits;
    std::memcpy(&bits, &t, sizeof bits);
    const v8i guess = __builtin_convertvector(1419967116.0f - __builtin_convertvector(bits, v8f) * (1.0f / 3.0f), v8i);
    v8f y;
    std::memcpy(&y, &guess, sizeof y);
    const v8f third = t * (1.0f / 3.0f);
    for (int i = 0; i < 2; ++i)
        y = y * ((4.0f / 3.0f) - third * (y * y * y));
    std::memcpy(r, &y, sizeof y);
}

// The cube roots of four t (above the threshold) from inverseRootGuess8's r (y):
// t·y² corrected by a series of third order in d = 1 - t·y³ for (1 - d)^(-2/3).
// Not RgbToLab's bits, but within kRootSlack of them.
LV_KERNEL_INLINE void rootOf4(const v4d &t, const float *r, v4d &f)
{
    v4f h;
    std::memcpy(&h, r, sizeof h);
    const v4d y = __builtin_convertvector(h, v4d);
    const v4d f0 = t * (y * y);
    const v4d d = 1.0 - f0 * y;
    f = f0 + f0 * (d * (2.0 / 3.0 + d * (5.0 / 9.0 + d * (40.0 / 81.0))));
}

// RgbToXyz's products of a channel's linear light with its X, Y and Z weights
// for each of the 256 values (and a zero), so that a pixel's X, Y and Z are the
// sums of three rows in the same order.
struct ChannelParts {
    alignas(32) double red[256][4];
    alignas(32) double green[256][4];
    alignas(32) double blue[256][4];
};

const ChannelParts &channelParts()
{
    static const ChannelParts parts = [] {
        const double *linear = ColorUtil::linearChannels();
        ChannelParts p;
        for (int v = 0; v < 256; ++v) {
            const double l = linear[v];
            const double red[4] = {0.4124 * l, 0.2126 * l, 0.0193 * l, 0.0};
            const double green[4] = {0.3576 * l, 0.7152 * l, 0.1192 * l, 0.0};
            const double blue[4] = {0.1805 * l, 0.0722 * l, 0.9505 * l, 0.0};
            std::memcpy(p.red[v], red, sizeof red);
            std::memcpy(p.green[v], green, sizeof green);
            std::memcpy(p.blue[v], blue, sizeof blue);
        }
        return p;
    }();
    return parts;
}

// Whether every lane of t from the products with the whites' inverses lies above
// the threshold by more than their rounding: none is dark.
LV_KERNEL_INLINE bool clearOfThreshold(const v4d &tApprox)
{
    const v4l clear = tApprox > 0.008856 * (1.0 + 1e-12);
    return (clear[0] & clear[1] & clear[2] & clear[3]) != 0;
}

// f of four values v of a channel (its X, Y or Z) divided by the white's n, from
// their roots: where a lane lies at or below the threshold, the group's t and the
// straight part come from RgbToLab's own divisions, so that those lanes have its
// bits (slack 0), and the roots' lanes kRootSlack.
LV_KERNEL_INLINE void labF4(const v4d &v, double n, const v4d &tApprox, const v4d &root, v4d &f, v4d &slack)
{
    const v4d zero = {};
    if (clearOfThreshold(tApprox)) {
        f = root;
        slack = zero + kRootSlack;
        return;
    }
    const v4d t = v / n;
    const v4l above = t > 0.008856;
    f = above ? root : (903.3 * t + 16.0) / 116.0;
    slack = above ? zero + kRootSlack : zero;
}

// Whether v and every value within m of it (m ≥ 0) round to one float, that in
// out; for the lightness, after the clamp at 0.
LV_KERNEL_INLINE v4i oneFloat(const v4d &v, const v4d &m, bool clamped, v4f &out)
{
    v4d lo = v - m, hi = v + m;
    if (clamped) {
        const v4d zero = {};
        lo = lo > 0.0 ? lo : zero;
        hi = hi > 0.0 ? hi : zero;
    }
    out = __builtin_convertvector(lo, v4f);
    return out == __builtin_convertvector(hi, v4f);
}

LV_KERNEL_CLONES void labRow(const uint32_t *src, float *outL, float *outA, float *outB, int step, int width)
{
    const ChannelParts &parts = channelParts();
    const double white[3] = {95.047, 100.0, 108.883};
    const double inverse[3] = {1.0 / white[0], 1.0 / white[1], 1.0 / white[2]};
    // X, Y and Z of the run, then their f in place, and how far each f may be
    // from RgbToLab's; the three rows after them hold each channel's t. The
    // floats of X, Y and Z for the guesses (past the run's end zeros or an
    // earlier run's, always finite).
    alignas(32) double t[6][kRun];
    alignas(32) double slack[3][kRun];
    alignas(32) float single[3][kRun + 4] = {};
    alignas(32) float guess[kRun + 4];
    int x = 0;
    while (x + 4 <= width) {
        const int n = qMin(kRun, (width - x) & ~3);
        v4d lowest[3] = {};
        for (int c = 0; c < 3; ++c)
            lowest[c] += 1.0;
        for (int i = 0; i < n; i += 4) {
            // Each pixel's X, Y and Z as the sum of its channels' rows, then the
            // four pixels' floats turned into an X, a Y and a Z of four.
            v4f p[4];
            for (int k = 0; k < 4; ++k) {
                const uint32_t s = src[x + i + k];
                v4d r, g, b;
                std::memcpy(&r, parts.red[KernelBand::redOf(s)], sizeof r);
                std::memcpy(&g, parts.green[KernelBand::greenOf(s)], sizeof g);
                std::memcpy(&b, parts.blue[KernelBand::blueOf(s)], sizeof b);
                p[k] = __builtin_convertvector(r + g + b, v4f);
            }
            const v4f xy01 = __builtin_shufflevector(p[0], p[1], 0, 4, 1, 5);
            const v4f xy23 = __builtin_shufflevector(p[2], p[3], 0, 4, 1, 5);
            const v4f z01 = __builtin_shufflevector(p[0], p[1], 2, 6, 3, 7);
            const v4f z23 = __builtin_shufflevector(p[2], p[3], 2, 6, 3, 7);
            const v4f Xs = __builtin_shufflevector(xy01, xy23, 0, 1, 4, 5);
            const v4f Ys = __builtin_shufflevector(xy01, xy23, 2, 3, 6, 7);
            const v4f Zs = __builtin_shufflevector(z01, z23, 0, 1, 4, 5);
            std::memcpy(&single[0][i], &Xs, sizeof Xs);
            std::memcpy(&single[1][i], &Ys, sizeof Ys);
            std::memcpy(&single[2][i], &Zs, sizeof Zs);
            const v4d X = __builtin_convertvector(Xs, v4d);
            const v4d Y = __builtin_convertvector(Ys, v4d);
            const v4d Z = __builtin_convertvector(Zs, v4d);
            const v4d tx = X * inverse[0], ty = Y * inverse[1], tz = Z * inverse[2];
            std::memcpy(&t[0][i], &X, sizeof X);
            std::memcpy(&t[1][i], &Y, sizeof Y);
            std::memcpy(&t[2][i], &Z, sizeof Z);
            std::memcpy(&t[3][i], &tx, sizeof tx);
            std::memcpy(&t[4][i], &ty, sizeof ty);
            std::memcpy(&t[5][i], &tz, sizeof tz);
            lowest[0] = tx < lowest[0] ? tx : lowest[0];
            lowest[1] = ty < lowest[1] ? ty : lowest[1];
            lowest[2] = tz < lowest[2] ? tz : lowest[2];
        }
        // Short chains a loop, so that the processor has many under way at once.
        for (int c = 0; c < 3; ++c) {
            // A last group of four goes with the values after it.
            for (int i = 0; i < n; i += 8)
                inverseRootGuess8(&single[c][i], float(inverse[c]), &guess[i]);
            if (clearOfThreshold(lowest[c])) {
                // No dark lane in the run's channel.
                const v4d e = v4d{} + kRootSlack;
                for (int i = 0; i < n; i += 4) {
                    v4d q, f;
                    std::memcpy(&q, &t[c + 3][i], sizeof q);
                    rootOf4(q, &guess[i], f);
                    std::memcpy(&t[c][i], &f, sizeof f);
                    std::memcpy(&slack[c][i], &e, sizeof e);
                }
                continue;
            }
            for (int i = 0; i < n; i += 4) {
                v4d v, q, f, e;
                std::memcpy(&v, &t[c][i], sizeof v);
                std::memcpy(&q, &t[c + 3][i], sizeof q);
                rootOf4(q, &guess[i], f);
                labF4(v, white[c], q, f, f, e);
                std::memcpy(&t[c][i], &f, sizeof f);
                std::memcpy(&slack[c][i], &e, sizeof e);
            }
        }
        for (int i = 0; i < n; i += 4) {
            v4d fx, fy, fz, ex, ey, ez;
            std::memcpy(&fx, &t[0][i], sizeof fx);
            std::memcpy(&fy, &t[1][i], sizeof fy);
            std::memcpy(&fz, &t[2][i], sizeof fz);
            std::memcpy(&ex, &slack[0][i], sizeof ex);
            std::memcpy(&ey, &slack[1][i], sizeof ey);
            std::memcpy(&ez, &slack[2][i], sizeof ez);
            const v4d l = 116.0 * fy - 16.0;
            const v4d a = 500.0 * (fx - fy);
            const v4d b = 200.0 * (fy - fz);
            // Where the roots' slack (with the roundings of the step after) could
            // round a value to another float than RgbToLab's, the group's pixels go
            // through it.
            v4f L, A, B;
            const v4i same = oneFloat(l, 150.0 * ey, true, L) & oneFloat(a, 600.0 * (ex + ey), false, A)
                             & oneFloat(b, 300.0 * (ey + ez), false, B);
            uint64_t halves[2];
            std::memcpy(halves, &same, sizeof halves);
            if ((halves[0] & halves[1]) != ~uint64_t(0)) {
                for (int k = 0; k < 4; ++k) {
                    const uint32_t p = src[x + i + k];
                    const qint64 at = qint64(x + i + k) * step;
                    ColorUtil::RgbToLab(KernelBand::redOf(p), KernelBand::greenOf(p), KernelBand::blueOf(p), outL[at],
                                        outA[at], outB[at]);
                }
                continue;
            }
            const qint64 at = qint64(x + i) * step;
            if (step == 3 && outA == outL + 1 && outB == outL + 2) {
                // Three values a pixel: the four pixels' twelve in a row.
                const v8f LA = __builtin_shufflevector(L, A, 0, 1, 2, 3, 4, 5, 6, 7);
                const v8f BB = __builtin_shufflevector(B, B, 0, 1, 2, 3, 4, 5, 6, 7);
                const v4f v0 = __builtin_shufflevector(LA, BB, 0, 4, 8, 1);
                const v4f v1 = __builtin_shufflevector(LA, BB, 5, 9, 2, 6);
                const v4f v2 = __builtin_shufflevector(LA, BB, 10, 3, 7, 11);
                std::memcpy(outL + at, &v0, sizeof v0);
                std::memcpy(outL + at + 4, &v1, sizeof v1);
                std::memcpy(outL + at + 8, &v2, sizeof v2);
            } else if (step == 1) {
                std::memcpy(outL + at, &L, sizeof L);
                std::memcpy(outA + at, &A, sizeof A);
                std::memcpy(outB + at, &B, sizeof B);
            } else {
                for (int k = 0; k < 4; ++k) {
                    outL[at + k * step] = L[k];
                    outA[at + k * step] = A[k];
                    outB[at + k * step] = B[k];
                }
            }
        }
        x += n;
    }
    for (; x < width; ++x) {
        const qint64 at = qint64(x) * step;
        ColorUtil::RgbToLab(KernelBand::redOf(src[x]), KernelBand::greenOf(src[x]), KernelBand::blueOf(src[x]),
                            outL[at], outA[at], outB[at]);
    }
}

} // namespace

void KernelLab::rgbToLabRow(const uint32_t *src, float *L, float *a, float *b, int step, int width)
{
    labRow(src, L, a, b, step, width);
}
