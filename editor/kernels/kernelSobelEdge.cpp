#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelSimd.h"

#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kMaxSobelAmount = 10000;

// Blue, green and red of one row weighted by alpha (c * a / 255), as planes with
// the end pixels repeated once on either side.
struct SobelRow {
    std::vector<int32_t> plane[3];
    explicit SobelRow(int width)
    {
        for (auto &p : plane)
            p.resize(size_t(width) + 2);
    }
    void load(const uint32_t *src, int width)
    {
        for (int x = 0; x < width; ++x) {
            const uint32_t p = src[x];
            const uint32_t a = p >> 24;
            for (int c = 0; c < 3; ++c)
                plane[c][size_t(x) + 1] = int32_t(((p >> (8 * c)) & 255) * a / 255);
        }
        for (auto &p : plane) {
            p[0] = p[1];
            p[size_t(width) + 1] = p[size_t(width)];
        }
    }
};

// 255 minus the gradient magnitude of one channel, scaled by f unless f is 0. Four
// pixels at a time through SSE2: the sums fit in 16 bits, so one multiply-add of
// the interleaved sums gives s1^2 + s2^2, and the square roots, products and limits
// are those of double precision without a branch per pixel. Unscaled (f 0 or 1)
// the result is the integer square root, which single precision gives exactly for
// squares below 2^22: sqrt(k^2 - 1) lies further below k than half a unit in the
// last place.
LV_KERNEL_CLONES void sobelPlane(
    const int32_t *top, const int32_t *mid, const int32_t *bottom, int width, float f, int32_t *out)
{
    const double scale = f != 0.0f ? double(f) : 1.0;
    int x = 0;
#if defined(__SSE2__)
    auto load = [](const int32_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); };
    auto weighted = [&](const int32_t *p) {
        const __m128i centre = load(p + 1);
        return _mm_add_epi32(_mm_add_epi32(load(p), _mm_add_epi32(centre, centre)), load(p + 2));
    };
    const __m128d vScale = _mm_set1_pd(scale);
    const __m128d top255 = _mm_set1_pd(255.0);
    const __m128d zero = _mm_setzero_pd();
    auto edges = [&](__m128i squared) {
        __m128d m = _mm_mul_pd(_mm_sqrt_pd(_mm_cvtepi32_pd(squared)), vScale);
        m = _mm_max_pd(_mm_min_pd(m, top255), zero);
        return _mm_cvttpd_epi32(m);
    };
    const bool unscaled = scale == 1.0;
    auto unscaledEdges = [&](__m128i squared) {
        const __m128 m = _mm_min_ps(_mm_sqrt_ps(_mm_cvtepi32_ps(squared)), _mm_set1_ps(255.0f));
        return _mm_cvttps_epi32(m);
    };
    for (; x + 4 <= width; x += 4) {
        const __m128i s1 = _mm_sub_epi32(weighted(bottom + x), weighted(top + x));
        const __m128i left = _mm_add_epi32(
            _mm_add_epi32(load(top + x), load(bottom + x)), _mm_add_epi32(load(mid + x), load(mid + x)));
        const __m128i right = _mm_add_epi32(_mm_add_epi32(load(top + x + 2), load(bottom + x + 2)),
            _mm_add_epi32(load(mid + x + 2), load(mid + x + 2)));
        const __m128i s2 = _mm_sub_epi32(left, right);
        const __m128i pairs = _mm_unpacklo_epi16(_mm_packs_epi32(s1, s1), _mm_packs_epi32(s2, s2));
        const __m128i squared = _mm_madd_epi16(pairs, pairs);
        const __m128i e = unscaled
            ? unscaledEdges(squared)
            : _mm_unpacklo_epi64(edges(squared), edges(_mm_shuffle_epi32(squared, 0xee)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), _mm_sub_epi32(_mm_set1_epi32(255), e));
    }
#endif
    for (; x < width; ++x) {
        const int32_t *t = top + x;
        const int32_t *m = mid + x;
        const int32_t *b = bottom + x;
        const int32_t s1 = (b[0] + 2 * b[1] + b[2]) - (t[0] + 2 * t[1] + t[2]);
        const int32_t s2 = (t[0] + 2 * m[0] + b[0]) - (t[2] + 2 * m[2] + b[2]);
        double magnitude = std::sqrt(double(s1 * s1 + s2 * s2)) * scale;
        magnitude = magnitude < 255.0 ? magnitude : 255.0;
        magnitude = magnitude > 0.0 ? magnitude : 0.0;
        out[x] = 255 - int32_t(magnitude);
    }
}

// Edges of each colour drawn dark on white: 255 minus the Sobel gradient
// magnitude over the 3 x 3 neighbourhood (border pixels repeated), opaque. Each
// source row is weighted once and kept while the next two rows need it.
void sobelEdgeCpu(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const int W = im.width;
    const int H = im.height;
    const float f = float(band.value(QStringLiteral("amount")).toInt()) / 50.0f;
    SobelRow ring[3] = { SobelRow(W), SobelRow(W), SobelRow(W) };
    int loaded[3] = { -1, -1, -1 };
    auto rowAt = [&](int y) -> const SobelRow & {
        y = qBound(0, y, H - 1);
        SobelRow &r = ring[y % 3];
        if (loaded[y % 3] != y) {
            r.load(im.srcRow(y), W);
            loaded[y % 3] = y;
        }
        return r;
    };
    std::vector<int32_t> out[3];
    for (auto &o : out)
        o.resize(size_t(W));
    for (int y = rows.first; y < rows.last; ++y) {
        const SobelRow &top = rowAt(y - 1);
        const SobelRow &mid = rowAt(y);
        const SobelRow &bottom = rowAt(y + 1);
        for (int c = 0; c < 3; ++c)
            sobelPlane(top.plane[c].data(), mid.plane[c].data(), bottom.plane[c].data(), W, f, out[c].data());
        uint32_t *dst = im.dstRow(y);
        for (int x = 0; x < W; ++x)
            dst[x] = KernelBand::clampedArgb(255, out[2][size_t(x)], out[1][size_t(x)], out[0][size_t(x)]);
        runner->stepProgress();
    }
}

// The whole image through "sobel": each piece comes with one row above and one
// below it where the image has them, so that every piece sees the rows the CPU
// reads.
bool sobelEdgeGpu(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Images im;
    if (!KernelBand::images(req, im))
        return false;
    const int W = req->srcWidth;
    const int H = req->srcHeight;
    const float f = float(band.value(QStringLiteral("amount")).toInt()) / 50.0f;
    OpenCL::Dispatch dispatch;
    if (!dispatch.Open(QStringLiteral("sobeledge.cl"), W, H, 4) || !dispatch.CreateKernel("sobel", 1))
        return false;
    dispatch.SetDef(req->src, req->dst, W, H);
    dispatch.SetDefMargin(1, 1);
    dispatch.AddArgSource();
    dispatch.AddArgDest();
    dispatch.AddArg(W);
    dispatch.AddArgPiece(1);
    dispatch.AddArg(f);
    dispatch.AddArgOffset();
    dispatch.AddArgOffsetTotal();
    return KernelBand::runPixelPieces(dispatch, req, runner);
}

void kernelSobelEdge(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    if (req->useOpenCL)
        KernelBand::runOpenCl(runner, [&] { return sobelEdgeGpu(req, band, runner); });
    else
        sobelEdgeCpu(req, band, runner);
}

} // namespace

LV_FILTER_KERNEL("SobelEdge", kernelSobelEdge, true,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("amount"), 50, -kMaxSobelAmount, kMaxSobelAmount));
