#include "FilterKernelRegistry.h"
#include "ImageMath.h"
#include "KernelBand.h"
#include "KernelBilinear.h"
#include "KernelShortcuts.h"

#include <cmath>
#include <vector>

namespace {

constexpr double kUnderwaterMaxRate = 100000.0;
// The waves carry the rows read up and down along a destination row, so that row
// by row the lines one row reads have left the nearest caches before the next
// row reads most of them again: the band goes through blocks of this many rows,
// each in strips of this many columns (a multiple of four) from top to bottom.
constexpr int kUnderwaterBlockRows = 64;
constexpr int kUnderwaterStealRows = 16;
constexpr int kUnderwaterStrip = 128;
// The lines one row of a strip reads lie a source row apart, where the
// processor's own prefetch does not look: while a row is sampled, the lines of
// the row this many rows further down the strip are asked for.
constexpr int kUnderwaterAhead = 4;

// Three sine waves of one angle, a wave crest that is not a plain sine.
float underwaterWaves(double position, double phase)
{
    const double a = float(2.0 * M_PI * (position + phase));
    return float(std::sin(a) + std::sin(0.7 * a + 0.3) + std::sin(0.8 * a + 1.0));
}

// The shifts of one direction over the whole image, indexed by the sum (x + 2y
// horizontally, 2x + y vertically) and filled in chunks as the rows a band takes
// need them: a band that keeps to its own rows fills only its part.
class UnderwaterShifts
{
public:
    // Entry k is underwaterWaves(k / 2 * 6 / side, phase) * A / divisor.
    UnderwaterShifts(int sums, double side, double phase, float A, float divisor)
        : mValues(size_t(sums) + kRoom)
        , mDone((size_t(sums) + kRoom + kChunk - 1) / kChunk, false)
        , mSide(side)
        , mPhase(phase)
        , mA(A)
        , mDivisor(divisor)
    {
    }
    // Entries first .. last - 1 filled, with room past the last for the
    // four-pixel loads; returns the table.
    const float *fill(int first, int last)
    {
        last = qMin(last + int(kRoom), int(mValues.size()));
        for (int c = first / int(kChunk); c * int(kChunk) < last; ++c) {
            if (mDone[size_t(c)])
                continue;
            mDone[size_t(c)] = true;
            const int end = qMin(int(mValues.size()), (c + 1) * int(kChunk));
            for (int k = c * int(kChunk); k < end; ++k)
                mValues[size_t(k)] = underwaterWaves(k / 2.0 * 6.0 / mSide, mPhase) * mA / mDivisor;
        }
        return mValues.data();
    }

private:
    static constexpr size_t kChunk = 256;
    static constexpr size_t kRoom = 8;
    std::vector<float> mValues;
    std::vector<bool> mDone;
    double mSide, mPhase;
    float mA, mDivisor;
};

// Pixels first .. last - 1 of a row: pixel x reads the source at (x +
// shiftX[x], y + shiftY[2 x]), the tables already offset to the row.
void underwaterRow(const KernelBand::Images &im, int y, int first, int last, const float *shiftX,
                   const float *shiftY, uint32_t *dst)
{
    for (int x = first; x < last; ++x) {
        const uint32_t p = ImageMath::bilinearInterpolate(im.src, im.width, im.height, float(x) + shiftX[x],
                                                          float(y) + shiftY[2 * x], ImageMath::OverflowMirror, 0);
        dst[x] = KernelBand::clampedPixel(p);
    }
}

#if defined(__x86_64__)
// Pixels first .. last - 1 of a row, four at a time: where all four positions
// have their 2 x 2 neighbours inside the source, the integer bilinear samples come
// four at once (the same arithmetic as the portable sampler); other pixels take
// it one by one.
LV_AVX2 void underwaterRowAvx2(const KernelBand::Images &im, int y, int first, int last, const float *shiftX,
                               const float *shiftY, uint32_t *dst)
{
    const __m128 yf = _mm_set1_ps(float(y));
    const __m128i lastX = _mm_set1_epi32(im.width - 1), lastY = _mm_set1_epi32(im.height - 1);
    const __m128i minusOne = _mm_set1_epi32(-1);
    const __m128i steps = _mm_setr_epi32(0, 1, 2, 3);
    const __m256i evens = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    const __m128 zero = _mm_setzero_ps(), scale = _mm_set1_ps(256.0f);
    const __m128i width = _mm_set1_epi32(im.width);
    // Pixel pairs (k, k + 1) of eight loaded ones, k = 0 .. 3.
    const __m256i pairs = _mm256_setr_epi32(0, 1, 1, 2, 2, 3, 3, 4);
    int x = first;
    for (; x + 4 <= last; x += 4) {
        const __m128 u = _mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(x), steps)), _mm_loadu_ps(shiftX + x));
        const __m128 dy = _mm256_castps256_ps128(_mm256_permutevar8x32_ps(_mm256_loadu_ps(shiftY + 2 * x), evens));
        const __m128 v = _mm_add_ps(yf, dy);
        const __m128i x0 = _mm_cvttps_epi32(u), y0 = _mm_cvttps_epi32(v);
        const __m128i inside = _mm_and_si128(
            _mm_and_si128(_mm_castps_si128(_mm_and_ps(_mm_cmpge_ps(u, zero), _mm_cmpge_ps(v, zero))),
                          _mm_and_si128(_mm_cmpgt_epi32(x0, minusOne), _mm_cmpgt_epi32(y0, minusOne))),
            _mm_and_si128(_mm_cmpgt_epi32(lastX, x0), _mm_cmpgt_epi32(lastY, y0)));
        if (_mm_movemask_ps(_mm_castsi128_ps(inside)) != 15) {
            underwaterRow(im, y, x, x + 4, shiftX, shiftY, dst);
            continue;
        }
        const __m128i a = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(u, _mm_cvtepi32_ps(x0)), scale));
        const __m128i b = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(v, _mm_cvtepi32_ps(y0)), scale));
        const __m128i offsets = _mm_add_epi32(x0, _mm_mullo_epi32(y0, width));
        const int first = _mm_cvtsi128_si32(offsets);
        __m128i four;
        // The waves move neighbours alike: mostly the four blocks follow one
        // another on one row, and two loads of eight pixels hold them all.
        if (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_sub_epi32(offsets, _mm_set1_epi32(first)), steps)))
                == 15
            && _mm_cvtsi128_si32(x0) + 8 <= im.width) {
            const uint32_t *p = im.src + first;
            four = KernelBilinear::samples4(
                _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)), pairs),
                _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + im.width)), pairs),
                a, b);
        } else {
            alignas(16) int32_t at[4];
            _mm_store_si128(reinterpret_cast<__m128i *>(at), offsets);
            const uint32_t *p[4] = {im.src + at[0], im.src + at[1], im.src + at[2], im.src + at[3]};
            four = KernelBilinear::samples4(p, im.width, a, b);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + x), KernelBilinear::clampToAlpha(four));
    }
    underwaterRow(im, y, x, last, shiftX, shiftY, dst);
}
#endif

// Under water: each pixel is sampled bilinearly (edges mirrored) at a position
// moved by sums of sine waves, horizontally by a wave along x / 2 + y over the
// height, vertically by one along x + y / 2 over the width; colours are kept
// within the alpha.
void kernelUnderwater(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const float A = band.value(QStringLiteral("rate")).toFloat() * float(band.value(QStringLiteral("amount")).toInt());
    const double phase = double(band.value(QStringLiteral("turbulence")).toFloat()) / 100.0;
    // The horizontal shift depends on x + 2y only, the vertical one on 2x + y
    // only: one table of each serves the image (x / 2 + y = (x + 2y) / 2 exactly).
    const int height = qMin(req->srcHeight, req->dstHeight);
    UnderwaterShifts shiftX(im.width + 2 * height, im.height, phase, A, 12.0f);
    UnderwaterShifts shiftY(2 * im.width + height, im.width, phase, A, 15.0f);
#if defined(__x86_64__)
    const bool avx2 = KernelShortcuts::avx2();
#endif
    // The sine waves' rows as the filter threads come free: blocks of the band's own
    // rows (the kernel's cache blocks), smaller ones taken from another band's.
    KernelBand::RowBlocks blocks(req, band, height, kUnderwaterBlockRows, kUnderwaterStealRows, runner);
    int top = 0, bottom = 0;
    while (blocks.next(top, bottom)) {
        const float *tableX = shiftX.fill(2 * top, im.width + 2 * bottom);
        const float *tableY = shiftY.fill(top, 2 * im.width + bottom);
        for (int left = 0; left < im.width; left += kUnderwaterStrip) {
            const int right = qMin(im.width, left + kUnderwaterStrip);
            for (int y = top; y < bottom; ++y) {
                if (y + kUnderwaterAhead < bottom) {
                    // The 2 x 2 blocks of one position per 16 pixels (a line).
                    const int ahead = y + kUnderwaterAhead;
                    const float *aheadX = tableX + 2 * ahead;
                    const float *aheadY = tableY + ahead;
                    for (int x = left; x < right; x += 16) {
                        const int ix = int(qBound(0.0f, float(x) + aheadX[x], float(im.width - 1)));
                        const int iy = int(qBound(0.0f, float(ahead) + aheadY[2 * x], float(im.height - 1)));
                        __builtin_prefetch(im.src + int64_t(iy) * im.width + ix);
                        __builtin_prefetch(im.src + int64_t(qMin(iy + 1, im.height - 1)) * im.width + ix);
                    }
                }
                uint32_t *dst = im.dstRow(y);
                const float *rowX = tableX + 2 * y;
                const float *rowY = tableY + y;
#if defined(__x86_64__)
                if (avx2) {
                    underwaterRowAvx2(im, y, left, right, rowX, rowY, dst);
                    continue;
                }
#endif
                underwaterRow(im, y, left, right, rowX, rowY, dst);
            }
        }
    }
}

} // namespace

LV_FILTER_KERNEL("Underwater", kernelUnderwater, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("amount"), 50, 0, 100000)
        .addReal(QStringLiteral("turbulence"), 50.0, -1000000.0, 1000000.0)
        .addReal(QStringLiteral("rate"), 1.0, 0.0, kUnderwaterMaxRate));
