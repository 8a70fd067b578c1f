#include "TentLanes.h"

#include "CoParallel.h"
#include "KernelSimd.h"

#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace TentLanes {

namespace {

#if defined(__SSE2__)
// 16 x 16 bytes turned: dst + k * dstStride receives byte k of the 16 rows.
inline void transpose16(const uchar *const *rows, int at, uchar *dst, qptrdiff dstStride)
{
    __m128i a[16];
    for (int k = 0; k < 16; ++k)
        a[k] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[k] + at));
    __m128i b[16];
    for (int k = 0; k < 8; ++k) {
        b[2 * k] = _mm_unpacklo_epi8(a[2 * k], a[2 * k + 1]);
        b[2 * k + 1] = _mm_unpackhi_epi8(a[2 * k], a[2 * k + 1]);
    }
    for (int k = 0; k < 4; ++k) {
        a[4 * k] = _mm_unpacklo_epi16(b[4 * k], b[4 * k + 2]);
        a[4 * k + 1] = _mm_unpackhi_epi16(b[4 * k], b[4 * k + 2]);
        a[4 * k + 2] = _mm_unpacklo_epi16(b[4 * k + 1], b[4 * k + 3]);
        a[4 * k + 3] = _mm_unpackhi_epi16(b[4 * k + 1], b[4 * k + 3]);
    }
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 4; ++j) {
            b[8 * k + 2 * j] = _mm_unpacklo_epi32(a[8 * k + j], a[8 * k + 4 + j]);
            b[8 * k + 2 * j + 1] = _mm_unpackhi_epi32(a[8 * k + j], a[8 * k + 4 + j]);
        }
    for (int j = 0; j < 8; ++j) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + qptrdiff(2 * j) * dstStride),
                         _mm_unpacklo_epi64(b[j], b[8 + j]));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + qptrdiff(2 * j + 1) * dstStride),
                         _mm_unpackhi_epi64(b[j], b[8 + j]));
    }
}
#endif

// s holds n steps of kLanes bytes, out receives the results in the same layout.
// Edges repeat the first and the last sample. The sums of a lane are those of
// the line blur: m the weighted sum, sumIn the r + 1 samples up to the centre,
// sumOut the r after it.
LV_KERNEL_CLONES void tentLanes(const uchar *s, int n, int r, float f, float D, uchar *out,
                                const unsigned char *table)
{
    constexpr int L = kLanes;
    const int last = n - 1;
    // The table with 0 kept 0, looked up without a branch.
    uchar lut[256];
    if (table) {
        lut[0] = 0;
        for (int v = 1; v < 256; ++v)
            lut[v] = table[v];
    }
    int32_t m[L];
    int32_t sumIn[L];
    int32_t sumOut[L];
    for (int l = 0; l < L; ++l) {
        sumIn[l] = int32_t(r + 1) * s[l];
        sumOut[l] = 0;
        m[l] = int32_t((r + 1) * (r + 2) / 2) * s[l];
    }
    const int direct = std::min(r, n - 2);
    for (int j = 1; j <= direct; ++j) {
        const uchar *v = s + qptrdiff(j) * L;
        for (int l = 0; l < L; ++l) {
            sumOut[l] += v[l];
            m[l] += int32_t(r + 1 - j) * v[l];
        }
    }
    // Positions beyond the end read the last sample, with weights c .. 1.
    const int tail = std::max(1, n - 1);
    if (tail <= r) {
        const int32_t c = r - tail + 1;
        const uchar *v = s + qptrdiff(last) * L;
        for (int l = 0; l < L; ++l) {
            sumOut[l] += c * v[l];
            m[l] += c * (c + 1) / 2 * v[l];
        }
    }
    // Dividing costs more than the rest of a step. The product with the reciprocal
    // lies within 2^-14 of the quotient (values below 256), so the two round alike
    // unless the product lies within 2^-12 of a half; then the step's lanes divide.
    const float invD = 1.0f / D;
    for (int i = 0; i < n; ++i) {
        uchar *o = out + qptrdiff(i) * L;
        float num[L];
        float rounded[L];
        int32_t near = 0;
        for (int l = 0; l < L; ++l) {
            num[l] = float(m[l]) - float(sumIn[l] + sumOut[l]) * f;
            const float x = num[l] * invD + 0.5f;
            rounded[l] = std::floor(x);
            const float frac = x - rounded[l];
            near |= int32_t(frac < (1.0f / 4096.0f)) | int32_t(frac > 1.0f - (1.0f / 4096.0f));
        }
        if (near) {
            for (int l = 0; l < L; ++l)
                rounded[l] = std::floor(num[l] / D + 0.5f);
        }
        for (int l = 0; l < L; ++l)
            o[l] = uchar(rounded[l] > 0.0f ? (rounded[l] < 255.0f ? int(rounded[l]) : 255) : 0);
        if (table) {
            for (int l = 0; l < L; ++l)
                o[l] = lut[o[l]];
        }
        if (i + 1 < n) {
            const uchar *incoming = s + qptrdiff(std::min(i + r + 1, last)) * L;
            const uchar *outgoing = s + qptrdiff(std::max(i - r, 0)) * L;
            const uchar *next = s + qptrdiff(i + 1) * L;
            for (int l = 0; l < L; ++l) {
                m[l] += sumOut[l] + incoming[l] - sumIn[l];
                sumIn[l] += next[l] - outgoing[l];
                sumOut[l] += incoming[l] - next[l];
            }
        }
    }
}

} // namespace

void gatherRows(const uchar *const *rows, int n, uchar *lanes)
{
    int t = 0;
#if defined(__SSE2__)
    for (; t + 16 <= n; t += 16)
        for (int l = 0; l < kLanes; l += 16)
            transpose16(rows + l, t, lanes + qptrdiff(t) * kLanes + l, kLanes);
#endif
    for (; t < n; ++t)
        for (int l = 0; l < kLanes; ++l)
            lanes[qptrdiff(t) * kLanes + l] = rows[l][t];
}

void scatterRows(const uchar *lanes, int n, int count, uchar *const *rows)
{
    // Groups of 16 lanes over 16 steps are 16 rows of 16 bytes: each row is written
    // 16 bytes at a time, where a step of all lanes would touch every row's page.
    int whole = 0;  // lanes written in groups of 16
    int steps = 0;  // steps written so far those lanes
#if defined(__SSE2__)
    whole = count / 16 * 16;
    steps = n / 16 * 16;
    for (int t = 0; t < steps; t += 16)
        for (int l = 0; l < whole; l += 16) {
            const uchar *from[16];
            for (int k = 0; k < 16; ++k)
                from[k] = lanes + size_t(t + k) * kLanes + l;
            alignas(16) uchar turned[16 * 16];
            transpose16(from, 0, turned, 16);
            for (int k = 0; k < 16; ++k)
                std::memcpy(rows[l + k] + t, turned + 16 * k, 16);
        }
#endif
    for (int l = 0; l < count; ++l) {
        uchar *row = rows[l];
        for (int t = l < whole ? steps : 0; t < n; ++t)
            row[t] = lanes[size_t(t) * kLanes + l];
    }
}

bool fits(int r)
{
    // 255 * (r + 1)^2 below 2^31.
    return r >= 0 && r < 2800;
}

void blurBytes(QImage &image, int r, float f, float D, const unsigned char *table)
{
    constexpr int L = kLanes;
    const int w = image.width();
    const int h = image.height();
    if (w <= 0 || h <= 0)
        return;
    const qptrdiff bpl = image.bytesPerLine();
    uchar *bits = image.bits();
    // Every block of rows, then every block of columns, reads and writes only its
    // own lines: the blocks of each pass go to bands of at least a quarter
    // megapixel side by side, each with its own lanes.
    const qint64 pixels = qint64(w) * h;
    const int rowBlocks = (h + L - 1) / L;
    const int columnBlocks = (w + L - 1) / L;
    const int threads = int(qBound<qint64>(1, pixels >> 18, CoParallel::usableCores()));
    // Runs pass(band's blocks, its in lanes, its out lanes) for each band of blocks.
    auto inBands = [&](int blocks, int steps, const auto &pass) {
        CoParallel::inBands(blocks, qMin(threads, blocks), [&](int first, int end) {
            std::vector<uchar> in(size_t(steps) * L);
            std::vector<uchar> out(in.size());
            pass(first, end, in.data(), out.data());
        });
    };
    inBands(rowBlocks, w, [&](int first, int end, uchar *in, uchar *out) {
        for (int block = first; block < end; ++block) {
            const int y0 = block * L;
            const int count = std::min(L, h - y0);
            // Lanes past the last row repeat it, so that they hold valid values. The
            // block is read and written one step of all its rows at a time: 64 streams
            // that each go on by one byte.
            uchar *rows[L];
            for (int l = 0; l < L; ++l)
                rows[l] = bits + qptrdiff(y0 + std::min(l, count - 1)) * bpl;
            gatherRows(rows, w, in);
            tentLanes(in, w, r, f, D, out, nullptr);
            scatterRows(out, w, count, rows);
        }
    });
    inBands(columnBlocks, h, [&](int first, int end, uchar *in, uchar *out) {
        for (int block = first; block < end; ++block) {
            const int x0 = block * L;
            const int count = std::min(L, w - x0);
            for (int y = 0; y < h; ++y) {
                uchar *lanes = in + size_t(y) * L;
                std::memcpy(lanes, bits + qptrdiff(y) * bpl + x0, size_t(count));
                std::memset(lanes + count, lanes[count - 1], size_t(L - count));
            }
            tentLanes(in, h, r, f, D, out, table);
            for (int y = 0; y < h; ++y)
                std::memcpy(bits + qptrdiff(y) * bpl + x0, out + size_t(y) * L, size_t(count));
        }
    });
}

} // namespace TentLanes
