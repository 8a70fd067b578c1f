// "Scale": resampling to another size by point sampling, bilinear, bicubic or
// Lanczos interpolation (the lens engine's taps, hence this folder), each
// destination pixel sampled at (x * scaleX + offX, y * scaleY + offY) with
// positions outside the source read at the nearest edge.
//
// Its threads share the destination rows of the whole dispatch (the bands'
// "startY" .. "endY" - 1) of a destination whose size may differ from the
// source's; the destination is never the source.

#include "FilterKernelRegistry.h"
#include "FilterLensfunEngine.h"
#include "FilterThreadWorkerReq.h"
#include "ImageMath.h"
#include "KernelBand.h"
#include "KernelBilinear.h"
#include "KernelShortcuts.h"
#include "KernelSimd.h"

#include <vector>

namespace {

enum class Sampling { Nearest, Bilinear, Bicubic, Lanczos };

Sampling samplingOf(const QString &interpolation)
{
    if (interpolation == QLatin1String("fast"))
        return Sampling::Nearest;
    if (interpolation == QLatin1String("bicubic"))
        return Sampling::Bicubic;
    if (interpolation == QLatin1String("lanczos"))
        return Sampling::Lanczos;
    return Sampling::Bilinear;
}

LV_KERNEL_INLINE uint32_t premultipliedClamp(uint32_t p)
{
    const uint32_t a = p >> 24;
    uint32_t r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    r = r < a ? r : a;
    g = g < a ? g : a;
    b = b < a ? b : a;
    return a << 24 | r << 16 | g << 8 | b;
}

// The sampling position of every destination column of a band, and what the
// bilinear sampler makes of it: the start column and the weight of the next one
// where both neighbours lie in the source.
struct Axis
{
    std::vector<float> pos;
    std::vector<int> start;
    std::vector<int> weight;
    int innerFirst = 0; // columns innerFirst .. innerLast - 1 have both neighbours inside
    int innerLast = 0;
};

Axis columnAxis(int w, int W, double scale, double offset)
{
    Axis a;
    a.pos.resize(size_t(w));
    a.start.resize(size_t(w));
    a.weight.resize(size_t(w));
    a.innerFirst = w;
    for (int x = 0; x < w; ++x) {
        const float fx = float(x * scale + offset);
        const int x0 = ImageMath::floorIndex(fx);
        a.pos[size_t(x)] = fx;
        a.start[size_t(x)] = x0;
        a.weight[size_t(x)] = int((fx - float(x0)) * 256.0f);
        if (x0 >= 0 && x0 + 1 < W) {
            a.innerFirst = qMin(a.innerFirst, x);
            a.innerLast = x + 1;
        }
    }
    if (a.innerFirst >= a.innerLast)
        a.innerFirst = a.innerLast = 0;
    return a;
}

#if defined(__x86_64__)
// Eight inner columns whose blocks lie side by side (columns c .. c + 15 of rows
// r0 and r0 + stride) at fractions of one half both ways: every weight is 64, so
// each channel is the block's sum / 4, rounded down; colours limited to the alpha.
LV_AVX2 inline void halfBlocksEight(const uint32_t *p, int64_t stride, uint32_t *out)
{
    const __m256i zero = _mm256_setzero_si256();
    __m256i sums[2];
    for (int k = 0; k < 2; ++k) {
        const __m256i top = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 8 * k));
        const __m256i bottom = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + stride + 8 * k));
        // Words of pixels 0, 1 | 4, 5 and 2, 3 | 6, 7 of the eight, both rows added.
        const __m256i lo = _mm256_add_epi16(_mm256_unpacklo_epi8(top, zero), _mm256_unpacklo_epi8(bottom, zero));
        const __m256i hi = _mm256_add_epi16(_mm256_unpackhi_epi8(top, zero), _mm256_unpackhi_epi8(bottom, zero));
        // Blocks 0, 1 | 2, 3 of the four.
        sums[k] = _mm256_srli_epi16(_mm256_add_epi16(_mm256_unpacklo_epi64(lo, hi), _mm256_unpackhi_epi64(lo, hi)), 2);
    }
    // Bytes of blocks 0, 1, 4, 5 | 2, 3, 6, 7, then in order.
    const __m256i eight = _mm256_permute4x64_epi64(_mm256_packus_epi16(sums[0], sums[1]), _MM_SHUFFLE(3, 1, 2, 0));
    const __m256i alpha = _mm256_shuffle_epi8(eight, _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15,
                                                                      15, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15,
                                                                      15, 15, 15));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), _mm256_min_epu8(eight, alpha));
}

// Inner columns from .. to - 1 of a bilinear row, four at a time (eight where
// both fractions are one half and the blocks lie side by side, as at half
// size); returns the first column left.
LV_AVX2 int bilinearInnerAvx2(const uint32_t *r0, int64_t stride, const int *start, const int *weight, int b,
                                     uint32_t *out, int from, int to)
{
    const __m128i bv = _mm_set1_epi32(b);
    int x = from;
    if (b == 128) {
        const __m256i halves = _mm256_set1_epi32(128);
        const __m256i sideBySide = _mm256_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14);
        for (; x + 8 <= to; x += 8) {
            const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(start + x));
            const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(weight + x));
            const __m256i steps = _mm256_sub_epi32(c, _mm256_set1_epi32(start[x]));
            const __m256i fits = _mm256_and_si256(_mm256_cmpeq_epi32(w, halves), _mm256_cmpeq_epi32(steps, sideBySide));
            if (_mm256_movemask_epi8(fits) != -1)
                break;
            _mm_prefetch(reinterpret_cast<const char *>(r0 + start[x] + 256), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char *>(r0 + start[x] + stride + 256), _MM_HINT_T0);
            halfBlocksEight(r0 + start[x], stride, out + x);
        }
    }
    for (; x + 4 <= to; x += 4) {
        const int *c = start + x;
        // The two source rows a kilobyte ahead: the processor's own prefetching
        // falls behind on these reads.
        _mm_prefetch(reinterpret_cast<const char *>(r0 + c[0] + 256), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char *>(r0 + c[0] + stride + 256), _MM_HINT_T0);
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(weight + x));
        __m128i four;
        if (c[1] == c[0] + 2 && c[2] == c[0] + 4 && c[3] == c[0] + 6) {
            four = KernelBilinear::samples4SideBySide(r0 + c[0], stride, a, bv);
        } else {
            const uint32_t *p[4] = {r0 + c[0], r0 + c[1], r0 + c[2], r0 + c[3]};
            four = KernelBilinear::samples4(p, stride, a, bv);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), KernelBilinear::clampToAlpha(four));
    }
    return x;
}
#endif

// Bilinear rows: the sampler's integer arithmetic where all four neighbours are
// inside, ImageMath's border handling elsewhere.
LV_KERNEL_CLONES void bilinearRow(const uint32_t *src, int W, int H, const Axis &cols, float fy, uint32_t *out,
                                  int w)
{
    const int y0 = ImageMath::floorIndex(fy);
    const bool innerRow = y0 >= 0 && y0 + 1 < H;
    const int from = innerRow ? cols.innerFirst : w;
    const int to = innerRow ? cols.innerLast : w;
    for (int x = 0; x < from; ++x)
        out[x] = premultipliedClamp(ImageMath::bilinearInterpolate(src, W, H, cols.pos[size_t(x)], fy,
                                                                   ImageMath::OverflowClamp, 0));
    if (from < to) {
        const int b = int((fy - float(y0)) * 256.0f);
        const uint32_t *r0 = src + int64_t(y0) * W;
        const int *start = cols.start.data();
        const int *weight = cols.weight.data();
        int x = from;
#if defined(__x86_64__)
        if (KernelShortcuts::avx2())
            x = bilinearInnerAvx2(r0, W, start, weight, b, out, from, to);
#endif
        for (; x < to; ++x)
            out[x] = premultipliedClamp(
                ImageMath::bilinearInner(r0 + start[x], W, ImageMath::bilinearWeights(weight[x], b)));
    }
    for (int x = qMax(to, from); x < w; ++x)
        out[x] = premultipliedClamp(ImageMath::bilinearInterpolate(src, W, H, cols.pos[size_t(x)], fy,
                                                                   ImageMath::OverflowClamp, 0));
}

void kernelScale(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const QString interpolation = band.value(QStringLiteral("interpolation")).toString();
    const QString scaleMode = band.value(QStringLiteral("scaleMode")).toString();
    const int startY = band.value(QStringLiteral("startY")).toInt();
    const int endY = band.value(QStringLiteral("endY")).toInt();
    runner->initProgress(req, startY, endY);
    const int W = req->srcWidth, H = req->srcHeight, w = req->dstWidth, h = req->dstHeight;
    if (!req->src || !req->dst || W < 1 || H < 1 || w < 1)
        return;
    const auto *src = reinterpret_cast<const uint32_t *>(req->src);
    auto *dst = reinterpret_cast<uint32_t *>(req->dst);

    const double sx = double(W) / w;
    const double sy = double(H) / h;
    double scaleX, scaleY, offX, offY;
    if (scaleMode == QLatin1String("fill")) {
        const double m = qMin(sx, sy);
        scaleX = scaleY = m;
        offX = (W - w * m) * 0.5;
        offY = (H - h * m) * 0.5;
    } else {
        scaleX = sx;
        scaleY = sy;
        offX = sx > 1 ? (sx - 1) * 0.5 : 0.0;
        offY = sy > 1 ? (sy - 1) * 0.5 : 0.0;
    }

    const Sampling sampling = samplingOf(interpolation);
    if (sampling == Sampling::Lanczos)
        FilterLensfunEngine::InitInterpolation();
    const Axis cols = columnAxis(w, W, scaleX, offX);
    // Point sampling reads the pixel at the rounded position, clamped to the edge.
    std::vector<int> nearest;
    if (sampling == Sampling::Nearest) {
        nearest.resize(size_t(w));
        for (int x = 0; x < w; ++x)
            nearest[size_t(x)] = qBound(0, int(std::floor(cols.pos[size_t(x)] + 0.5f)), W - 1);
    }
    // Rows are independent: the threads take them in blocks of eight in order down
    // the image, all reading one part of the source at a time.
    KernelBand::RowBlocks rows(req, band, h, 8, 8, runner, KernelBand::RowBlocks::Order::Interleaved);
    int first, last;
    while (rows.next(first, last)) {
        for (int y = first; y < last; ++y) {
            const float fy = float(y * scaleY + offY);
            uint32_t *out = dst + int64_t(y) * w;
            switch (sampling) {
            case Sampling::Nearest: {
                const uint32_t *row = src + int64_t(qBound(0, int(std::floor(fy + 0.5f)), H - 1)) * W;
                for (int x = 0; x < w; ++x)
                    out[x] = premultipliedClamp(row[nearest[size_t(x)]]);
                break;
            }
            case Sampling::Bilinear:
                bilinearRow(src, W, H, cols, fy, out, w);
                break;
            case Sampling::Bicubic:
                for (int x = 0; x < w; ++x)
                    out[x] = premultipliedClamp(ImageMath::bicubicInterpolate(src, W, H, cols.pos[size_t(x)], fy,
                                                                              ImageMath::OverflowClamp, 0));
                break;
            case Sampling::Lanczos:
                for (int x = 0; x < w; ++x)
                    out[x] = premultipliedClamp(
                        FilterLensfunEngine::InterpolateLanczos(src, W, H, cols.pos[size_t(x)], fy));
                break;
            }
        }
    }
}

} // namespace

LV_FILTER_KERNEL("Scale", kernelScale, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Rows)
                     .addText(QStringLiteral("interpolation"), QString())
                     .addText(QStringLiteral("scaleMode"), QString()));
