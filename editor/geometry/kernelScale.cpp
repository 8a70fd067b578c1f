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
// Inner columns from .. to - 1 of a bilinear row, four at a time; returns the
// first column left.
LV_AVX2 int bilinearInnerAvx2(const uint32_t *r0, int64_t stride, const int *start, const int *weight, int b,
                                     uint32_t *out, int from, int to)
{
    const __m128i bv = _mm_set1_epi32(b);
    int x = from;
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
    // Rows are independent: the threads share them in runs of eight.
    KernelBand::SharedRows rows(req, h, 8);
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
            runner->stepProgress();
        }
    }
}

} // namespace

LV_FILTER_KERNEL("Scale", kernelScale, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Rows)
                     .addText(QStringLiteral("interpolation"), QString())
                     .addText(QStringLiteral("scaleMode"), QString()));
