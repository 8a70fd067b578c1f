#pragma once

// The line engine of the separable band kernels (the blurs): a pass filters rows
// (pass 1) or columns (pass 2) in blocks of P adjacent lines at once. A block is
// first gathered into a scratch array where step t of every line lies side by
// side (P elements of C bytes: L = P * C byte lanes per step), so that the
// per-step work of all lanes runs in one vector loop whichever way the lines lie.

#include "FilterThreadWorker.h"
#include "KernelSimd.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace KernelLines {

// One pass over a plane: line i starts at base + i * lineStep, and its element t
// lies t * elemStep further (in elements of E).
template <class E>
struct Lines
{
    E *base = nullptr;
    qint64 lineStep = 0;
    qint64 elemStep = 0;

    E *at(int line, int t) const { return base + line * lineStep + t * elemStep; }
};

// scratch[t * P + l] = element t of line first + l, for t < n; lanes at or past
// count repeat the last line, so that they hold valid values. Columns are read
// one row apart, a stride the hardware prefetchers do not follow, so the rows
// ahead are prefetched.
template <class E, int P>
LV_KERNEL_INLINE void gather(const Lines<const E> &lines, int first, int count, int n, E *scratch)
{
    if (lines.elemStep == 1) {
        for (int l = 0; l < P; ++l) {
            const E *line = lines.at(first + std::min(l, count - 1), 0);
            for (int t = 0; t < n; ++t)
                scratch[t * P + l] = line[t];
        }
    } else {
        constexpr int ahead = 24;
        for (int t = 0; t < std::min(ahead, n); ++t)
            __builtin_prefetch(lines.at(first, t));
        for (int t = 0; t < n; ++t) {
            if (t + ahead < n)
                __builtin_prefetch(lines.at(first, t + ahead));
            const E *step = lines.at(first, t);
            E *to = scratch + t * P;
            if (count == P)
                std::memcpy(to, step, P * sizeof(E));
            else
                std::memcpy(to, step, count * sizeof(E));
            for (int l = count; l < P; ++l)
                to[l] = to[count - 1];
        }
    }
}

// Runs body(first, count) over the band's lines in blocks of P, one progress step
// per line; with checkCancel the band stops after a block when the run was cancelled.
template <int P, class Body>
inline void forEachBlock(FilterThreadWorker *runner, int first, int last, bool checkCancel, Body body)
{
    for (int line = first; line < last; line += P) {
        const int count = std::min(P, last - line);
        body(line, count);
        for (int i = 0; i < count; ++i)
            runner->stepProgress();
        if (checkCancel && runner->isCanceled())
            return;
    }
}

// Copies the band's lines unchanged, one progress step (and with checkCancel one
// cancel check) per line.
template <class E>
inline void copyLines(FilterThreadWorker *runner, const Lines<const E> &from, const Lines<E> &to, int first,
                      int last, int n, bool checkCancel = true)
{
    for (int line = first; line < last; ++line) {
        if (from.elemStep == 1 && to.elemStep == 1) {
            std::memcpy(to.at(line, 0), from.at(line, 0), n * sizeof(E));
        } else {
            for (int t = 0; t < n; ++t)
                *to.at(line, t) = *from.at(line, t);
        }
        runner->stepProgress();
        if (checkCancel && runner->isCanceled())
            return;
    }
}

// The fractional tent filter of radius rho > 0 over n steps of L byte lanes:
// weight rho + 1 - |i| at offset i, edges repeated. put(t, result) receives the
// rounded results of step t. Sums run in Sum, which must hold 255 * (r + 1)^2.
constexpr float kMaxTentRadius = 16384.0f;

struct Tent
{
    int r = 0;
    float f = 0;
    float D = 0;
    // D is a power of two: the product with its reciprocal is the quotient.
    bool exact = false;

    // rho > 0; larger radii than kMaxTentRadius are taken as that.
    explicit Tent(float rho)
    {
        rho = std::min(rho, kMaxTentRadius);
        r = int(std::ceil(rho));
        f = float(r) - rho;
        D = float((r + 1) * (r + 1)) - float(2 * r + 1) * f;
        int exponent = 0;
        exact = std::frexp(D, &exponent) == 0.5f;
    }
    // 32-bit sums are exact while 255 * (r + 1)^2 stays below 2^31.
    bool fitsInt32() const { return r < 2899; }
};

// Tent sums of one line position: S the weighted sum, in the sum of the r
// positions ahead, out the sum of the r + 1 positions up to the centre.
template <class Sum>
LV_KERNEL_INLINE void tentStart(int r, int lanes, const uint8_t *first, Sum *S, Sum *in, Sum *out)
{
    const Sum head = Sum(r + 1) * Sum(r + 2) / 2;
    for (int k = 0; k < lanes; ++k) {
        S[k] = Sum(first[k]) * head;
        out[k] = Sum(first[k]) * Sum(r + 1);
        in[k] = 0;
    }
}

template <class Sum>
LV_KERNEL_INLINE void tentAdd(int r, int i, int lanes, const uint8_t *ahead, Sum *S, Sum *in)
{
    const Sum w = Sum(r + 1 - i);
    for (int k = 0; k < lanes; ++k) {
        S[k] += w * Sum(ahead[k]);
        in[k] += Sum(ahead[k]);
    }
}

// Moves the sums one position on: leave (position t - r) drops out, enter
// (t + r + 1) comes in, centre (t + 1) passes from ahead to behind.
template <class Sum>
LV_KERNEL_INLINE void tentAdvance(int lanes, const uint8_t *leave, const uint8_t *enter, const uint8_t *centre,
                                  Sum *S, Sum *in, Sum *out)
{
    for (int k = 0; k < lanes; ++k) {
        S[k] -= out[k];
        out[k] -= Sum(leave[k]);
        in[k] += Sum(enter[k]);
        S[k] += in[k];
        in[k] -= Sum(centre[k]);
        out[k] += Sum(centre[k]);
    }
}

// The rounded results of L lanes. Dividing costs more than the rest of the step:
// the product with the reciprocal lies within 2^-14 of the quotient (v < 256), so
// it rounds the same way unless it falls within 2^-12 of a half; then the lanes
// are divided, unless the reciprocal is exact.
template <int L, class Sum>
LV_KERNEL_INLINE void tentResults(const Tent &tent, const Sum *S, const Sum *in, const Sum *out, int32_t *res)
{
    const float f = tent.f;
    const float D = tent.D;
    const float invD = 1.0f / D;
    float num[L];
    int32_t near = 0;
    for (int k = 0; k < L; ++k) {
        num[k] = float(S[k]) - float(in[k] + out[k]) * f;
        const float q = num[k] * invD;
        const int32_t i = int32_t(q);
        const float frac = q - float(i);
        res[k] = i + (frac >= 0.5f ? 1 : 0);
        near |= std::fabs(frac - 0.5f) < (1.0f / 4096.0f) ? 1 : 0;
    }
    if (near && !tent.exact) {
        for (int k = 0; k < L; ++k) {
            const float v = num[k] / D;
            const int32_t i = int32_t(v);
            res[k] = i + ((v - float(i)) >= 0.5f ? 1 : 0);
        }
    }
}

// The tent over a gathered block: n steps of L byte lanes in s.
template <int L, class Sum, class Put>
LV_KERNEL_INLINE void tentLines(const Tent &tent, const uint8_t *s, int n, Put &&put)
{
    const int r = tent.r;
    Sum S[L];
    Sum in[L];
    Sum out[L];
    tentStart(r, L, s, S, in, out);
    for (int i = 1; i <= r; ++i)
        tentAdd(r, i, L, s + std::min(i, n - 1) * L, S, in);
    int32_t res[L];
    for (int t = 0; t < n; ++t) {
        tentResults<L>(tent, S, in, out, res);
        put(t, res);
        tentAdvance(L, s + std::max(t - r, 0) * L, s + std::min(t + r + 1, n - 1) * L,
                    s + std::min(t + 1, n - 1) * L, S, in, out);
    }
}

// The unsharp mask of one channel: o the source, b the blurred value.
LV_KERNEL_INLINE int32_t sharpenChannel(int32_t o, int32_t b, int threshold, float amount)
{
    const int32_t d = o - b;
    if (threshold != 0 && 2 * std::abs(d) < threshold)
        return o;
    const float v = float(d) * amount + float(o);
    if (!(v > 0.0f))
        return 0;
    if (!(v < 255.0f))
        return 255;
    return int32_t(v);
}

inline uint32_t packPixel(int32_t b, int32_t g, int32_t r, int32_t a)
{
    return uint32_t(b) | (uint32_t(g) << 8) | (uint32_t(r) << 16) | (uint32_t(a) << 24);
}

// The unsharp-mask settings of a band map.
struct Sharpen
{
    bool on = false;
    int threshold = 0;
    float amount = 0;

    explicit Sharpen(const QVariantMap &band)
        : on(band.value(QStringLiteral("sharpen")).toBool()),
          threshold(band.value(QStringLiteral("threshold")).toInt()),
          amount(float(band.value(QStringLiteral("amount")).toInt()) / 100.0f)
    {
    }
};

} // namespace KernelLines
