#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelPass32.h"
#include "KernelRandom.h"
#include "KernelShortcuts.h"

#include <algorithm>
#include <climits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// A seeded band is walked in strips of columns, each from its top row to its
// bottom one: the source a strip's rows read (the strip and the radius beside it,
// the radius above and below the row) is a window that slides down one row a
// row and stays in the cache at about this size. The row entering the window is
// asked for a few rows ahead: its pixels are read in no order the processor can
// foresee.
constexpr qint64 kJitterWindowBytes = qint64(256) << 10;
constexpr int kJitterMinStrip = 64;
constexpr int kJitterAheadRows = 2;

// The columns of a strip for the radius: its window within kJitterWindowBytes, at
// least kJitterMinStrip, a whole number of cache lines.
int jitterStrip(int radius, int width)
{
    const qint64 reach = qMin<qint64>(qMax(radius, 0), width);
    const qint64 fit = kJitterWindowBytes / (4 * (2 * reach + 1)) - 2 * reach;
    return int(qMin<qint64>(width, qMax<qint64>(kJitterMinStrip, fit / 16 * 16)));
}

int jitterOffset(float unit, int radius)
{
    return int((double(unit) - 0.5) * (2.0 * radius));
}

float jitterUnit(int draw)
{
    return float(draw) * (1.0f / 2147483648.0f);
}

inline uint32_t jitterPixel(const KernelBand::Images &im, int x, int y, int ox, int oy)
{
    const int sx = qMax(qMin(x + ox, im.width - 1), 0);
    const int sy = qMax(qMin(y + oy, im.height - 1), 0);
    return im.srcRow(sy)[sx];
}

// Pixels x0 .. x1 - 1 of row y with draws 2x and 2x + 1 of the row's sequence.
void jitterSeeded(const KernelBand::Images &im, int y, int x0, int x1, int radius,
                  const KernelRandom::Sequence &sequence)
{
    uint32_t *dst = im.dstRow(y);
    for (int x = x0; x < x1; ++x) {
        const int ox = jitterOffset(jitterUnit(sequence.drawAt(2 * quint64(x))), radius);
        const int oy = jitterOffset(jitterUnit(sequence.drawAt(2 * quint64(x) + 1)), radius);
        dst[x] = jitterPixel(im, x, y, ox, oy);
    }
}

#if defined(__x86_64__)
#define LV_JITTER_AVX2 __attribute__((target("avx2")))

// The low 64 bits of a * c in each lane.
LV_JITTER_AVX2 inline __m256i jitterMul64(__m256i a, quint64 c)
{
    const __m256i lo = _mm256_set1_epi64x(qint64(c & 0xffffffffu));
    const __m256i hi = _mm256_set1_epi64x(qint64(c >> 32));
    const __m256i cross = _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(a, 32), lo), _mm256_mul_epu32(a, hi));
    return _mm256_add_epi64(_mm256_mul_epu32(a, lo), _mm256_slli_epi64(cross, 32));
}

// KernelRandom::Sequence's mix in each 64-bit lane: the draw in the lane's low word.
LV_JITTER_AVX2 inline __m256i jitterMix(__m256i z)
{
    z = jitterMul64(_mm256_xor_si256(z, _mm256_srli_epi64(z, 30)), 0xbf58476d1ce4e5b9ull);
    z = jitterMul64(_mm256_xor_si256(z, _mm256_srli_epi64(z, 27)), 0x94d049bb133111ebull);
    z = _mm256_xor_si256(z, _mm256_srli_epi64(z, 31));
    return _mm256_srli_epi64(z, 33);
}

// The draws of the states in the lanes of low and high, in that order, as eight
// 32-bit lanes.
LV_JITTER_AVX2 inline __m256i jitterDraws(__m256i low, __m256i high)
{
    const __m256i words = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    return _mm256_permute2x128_si256(_mm256_permutevar8x32_epi32(jitterMix(low), words),
                                     _mm256_permutevar8x32_epi32(jitterMix(high), words), 0x20);
}

// jitterOffset of eight draws, in the same single- and double-precision steps.
LV_JITTER_AVX2 inline __m256i jitterOffsets(__m256i draws, __m256d span)
{
    const __m256 unit = _mm256_mul_ps(_mm256_cvtepi32_ps(draws), _mm256_set1_ps(1.0f / 2147483648.0f));
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d lo = _mm256_mul_pd(_mm256_sub_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(unit)), half), span);
    const __m256d hi = _mm256_mul_pd(_mm256_sub_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(unit, 1)), half), span);
    return _mm256_set_m128i(_mm256_cvttpd_epi32(hi), _mm256_cvttpd_epi32(lo));
}

// jitterSeeded eight pixels at a time: the sequence's states stepped along in
// 64-bit lanes (draw i of the sequence mixes its state plus (i + 1) gamma), the
// offsets and clamped positions in lanes, the pixels in one gather.
LV_JITTER_AVX2 void jitterSeededAvx2(const KernelBand::Images &im, int y, int x0, int x1, int radius,
                                     const KernelRandom::Sequence &sequence)
{
    const quint64 gamma = KernelRandom::Sequence::kGamma;
    uint32_t *dst = im.dstRow(y);
    const auto *src = reinterpret_cast<const int *>(im.src);
    const __m256d span = _mm256_set1_pd(2.0 * radius);
    const __m256i lastX = _mm256_set1_epi32(im.width - 1), lastY = _mm256_set1_epi32(im.height - 1);
    const __m256i zero = _mm256_setzero_si256(), width = _mm256_set1_epi32(im.width);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), row = _mm256_set1_epi32(y);
    // The states of draw 2x of pixels x .. x + 3 and x + 4 .. x + 7; draw 2x + 1
    // is one gamma on.
    const __m256i pairs = _mm256_setr_epi64x(0, qint64(2 * gamma), qint64(4 * gamma), qint64(6 * gamma));
    const __m256i fourPixels = _mm256_set1_epi64x(qint64(8 * gamma));
    const __m256i one = _mm256_set1_epi64x(qint64(gamma));
    int x = x0;
    __m256i first = _mm256_add_epi64(_mm256_set1_epi64x(qint64(sequence.stateAt(2 * quint64(x)))), pairs);
    for (; x + 8 <= x1; x += 8) {
        const __m256i second = _mm256_add_epi64(first, fourPixels);
        const __m256i ox = jitterOffsets(jitterDraws(first, second), span);
        const __m256i oy = jitterOffsets(jitterDraws(_mm256_add_epi64(first, one), _mm256_add_epi64(second, one)),
                                         span);
        const __m256i column = _mm256_add_epi32(_mm256_set1_epi32(x), lanes);
        const __m256i sx = _mm256_max_epi32(_mm256_min_epi32(_mm256_add_epi32(column, ox), lastX), zero);
        const __m256i sy = _mm256_max_epi32(_mm256_min_epi32(_mm256_add_epi32(row, oy), lastY), zero);
        const __m256i p = _mm256_i32gather_epi32(src, _mm256_add_epi32(_mm256_mullo_epi32(sy, width), sx), 4);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + x), p);
        first = _mm256_add_epi64(second, fourPixels);
    }
    jitterSeeded(im, y, x, x1, radius, sequence);
}
#endif

// Each pixel is the source pixel at a random offset of up to "radius" on each axis,
// the position clamped to the image. With "seed" pixel x of row y takes draws 2x
// and 2x + 1 of the sequence (seed, y), so a recorded run gives the same picture
// again whatever the band split and walk order; without it the filter thread's own
// generator draws, and every run differs.
void kernelJitter(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const int radius = band.value(QStringLiteral("radius")).toInt();
    const QVariant seed = band.value(QStringLiteral("seed"));
    if (!seed.isValid()) {
        for (int y = rows.first; y < rows.last; ++y) {
            uint32_t *dst = im.dstRow(y);
            for (int x = 0; x < im.width; ++x) {
                const int ox = jitterOffset(KernelRandom::unit(), radius);
                const int oy = jitterOffset(KernelRandom::unit(), radius);
                dst[x] = jitterPixel(im, x, y, ox, oy);
            }
            runner->stepProgress();
        }
        return;
    }
    const quint32 seedValue = seed.toUInt();
    const int strip = jitterStrip(radius, im.width);
    const int strips = (im.width + strip - 1) / strip;
    const int bandRows = rows.last - rows.first;
#if defined(__x86_64__)
    const bool avx2 = KernelShortcuts::avx2() && qint64(im.width) * im.height < (qint64(1) << 31);
#endif
    KernelLines::ColumnProgress progress(runner, bandRows, bandRows * strips);
    for (int i = 0; i < strips; ++i) {
        const int x0 = i * strip;
        const int x1 = qMin(im.width, x0 + strip);
        const int from = qMax(0, x0 - radius), to = qMin(im.width, qMax(x1 + radius, from));
        for (int y = rows.first; y < rows.last; ++y) {
            const qint64 ahead = qint64(y) + radius + kJitterAheadRows;
            if (ahead < im.height && from < to) {
                const uint32_t *row = im.srcRow(int(ahead));
                for (int x = from; x < to; x += 16)
                    __builtin_prefetch(row + x);
                __builtin_prefetch(row + to - 1);
            }
            const KernelRandom::Sequence sequence(seedValue, quint32(y));
#if defined(__x86_64__)
            if (avx2)
                jitterSeededAvx2(im, y, x0, x1, radius, sequence);
            else
#endif
                jitterSeeded(im, y, x0, x1, radius, sequence);
            // Jitter never looks at the cancel flag: the run is short and its
            // rows stand alone.
            progress.rowDone(i * bandRows + (y - rows.first));
        }
    }
}

} // namespace

LV_FILTER_KERNEL("Jitter", kernelJitter, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .setRandom(true)
        .addInt(QStringLiteral("radius"), 0, 0, 1000000)
        .addInt(QStringLiteral("seed"), 0, 0, INT_MAX));
