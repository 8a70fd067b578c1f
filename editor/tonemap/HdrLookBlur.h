#pragma once

// The recursive blur of the HDR look's byte planes: a first-order filter run
// forward and then backward along rows and along columns, in 8.8 fixed point with
// 32-bit unsigned arithmetic. One update of a sample v with the running value S
// (a value times 256) is t = v × k × 256 + a × S, the sample becoming t >> 24 and
// S becoming t >> 16, with k = 65535 − a; for bytes t stays within 32 bits.
//
// Along a row the running value starts at pixel 0, which is never rewritten; the
// forward run updates pixels 1 .. n − 1, the backward run n − 1 .. 1. Down a
// column the forward run updates rows 0 .. n − 2 (row 0 with its own value as
// running value, which lowers every value above 0 by one) and the backward run
// rows n − 1 .. 1. A line of fewer than two samples is left alone.
//
// Used by the band kernel "HDRBlur" and by the look engine's single-threaded blur
// of one channel.

#include <QtGlobal>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace HdrLookBlur {

// The weight a (of 65536) of the running value for a blur of radius b: alpha =
// exp(−ln 2 × √2 / b) in double, rounded to single precision, a = alpha² × 65536
// in single precision, truncated. 0 when the blur does not run (alpha outside
// 0 < alpha < 1, which takes in a blur of 0, a negative one and a NaN, or a = 0).
inline quint32 coefficient(float blur)
{
    const float alpha = float(std::exp(-std::log(2.0) * std::sqrt(2.0) / double(blur)));
    if (!(alpha > 0.0f && alpha < 1.0f))
        return 0;
    return quint32(alpha * alpha * 65536.0f);
}

// The largest weight a pass accepts: k = 65535 − a must not wrap.
constexpr quint32 kMaxCoefficient = 65535;

struct Update
{
    quint32 a;
    quint32 k;

    explicit Update(quint32 weight) : a(weight), k(kMaxCoefficient - weight) {}

    inline uint8_t operator()(uint8_t v, quint32 &s) const
    {
        const quint32 t = quint32(v) * k * 256u + a * s;
        s = t >> 16;
        return uint8_t(t >> 24);
    }
};

// One line of n samples step bytes apart, along a row: the forward run, whose
// running value the backward run continues.
inline quint32 rowForward(uint8_t *p, int n, std::ptrdiff_t step, const Update &update)
{
    quint32 s = quint32(p[0]) << 8;
    for (int i = 1; i < n; ++i)
        p[i * step] = update(p[i * step], s);
    return s;
}

inline void rowBackward(uint8_t *p, int n, std::ptrdiff_t step, const Update &update, quint32 s)
{
    for (int i = n - 1; i >= 1; --i)
        p[i * step] = update(p[i * step], s);
}

// count neighbouring columns (samples step bytes apart, rows rowStride bytes
// apart) of height rows, run side by side row after row so that a block of
// columns is read as whole cache lines; s holds one running value per column.
inline void columnsForward(uint8_t *base, int count, std::ptrdiff_t step, int height, std::ptrdiff_t rowStride,
                           const Update &update, quint32 *s)
{
    for (int j = 0; j < count; ++j)
        s[j] = quint32(base[j * step]) << 8;
    for (int y = 0; y + 1 < height; ++y) {
        uint8_t *row = base + y * rowStride;
        for (int j = 0; j < count; ++j)
            row[j * step] = update(row[j * step], s[j]);
    }
}

inline void columnsBackward(uint8_t *base, int count, std::ptrdiff_t step, int height, std::ptrdiff_t rowStride,
                            const Update &update, quint32 *s)
{
    for (int y = height - 1; y >= 1; --y) {
        uint8_t *row = base + y * rowStride;
        for (int j = 0; j < count; ++j)
            row[j * step] = update(row[j * step], s[j]);
    }
}

// Columns blurred side by side at most this many at a time.
constexpr int kColumnBlock = 64;

} // namespace HdrLookBlur
