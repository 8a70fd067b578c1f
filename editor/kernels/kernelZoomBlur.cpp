#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelShortcuts.h"
#include "KernelSimd.h"

#include <QPointF>

#if defined(__x86_64__)
#include "KernelGatherAvx2.h"
#endif

// The zoom blur: every pixel averages 32 samples on the segment from it toward
// the centre, in fixed point (8 fractional bits) and integers only.

namespace {

constexpr int kMaxAmount = 100;

// Pixels x0 .. x1 - 1 of row y, four samples at a time: positions X, Y in 1/256
// pixel, folded into the image.
LV_KERNEL_CLONES void zoomRow(const KernelBand::Images &im, int y, int x0, int x1, int cxf, int cyf, int F,
                              uint32_t *dst)
{
    const int W = im.width;
    const int H = im.height;
    const int stepY = ((cyf - y * 256) * F) >> 13;
    const int Y0 = y * 256;
    for (int x = x0; x < x1; ++x) {
        const int stepX = ((cxf - x * 256) * F) >> 13;
        const int X0 = x * 256;
        uint32_t sA = 0, sR = 0, sG = 0, sB = 0;
        for (int k = 0; k < 32; k += 4) {
            uint32_t p[4];
            for (int i = 0; i < 4; ++i) {
                const int X = X0 + (k + i) * stepX;
                const int Y = Y0 + (k + i) * stepY;
                p[i] = im.srcRow(KernelBand::mirror(Y >> 8, H))[KernelBand::mirror(X >> 8, W)];
            }
            for (int i = 0; i < 4; ++i) {
                const uint32_t a = p[i] >> 24;
                sA += a;
                sR += a * ((p[i] >> 16) & 255);
                sG += a * ((p[i] >> 8) & 255);
                sB += a * (p[i] & 255);
            }
        }
        dst[x] = KernelBand::clampedArgb(int(sA >> 5), int(sR >> 13), int(sG >> 13), int(sB >> 13));
    }
}

#if defined(__x86_64__)
// zoomRow eight pixels at a time. The k-th samples of a row all lie on one source
// row (its Y depends on y and k alone), so each is a gather from that row of the
// eight columns; a group where a column falls beyond the mirrored image, and the
// last pixels, go through zoomRow's loop.
LV_AVX2 void zoomRowAvx2(const KernelBand::Images &im, int y, int cxf, int cyf, int F, uint32_t *dst)
{
    const int W = im.width;
    const int H = im.height;
    const int stepY = ((cyf - y * 256) * F) >> 13;
    const int *rows[32];
    for (int k = 0; k < 32; ++k)
        rows[k] = reinterpret_cast<const int *>(im.srcRow(KernelBand::mirror((y * 256 + k * stepY) >> 8, H)));
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    int x = 0;
    for (; x + 8 <= W; x += 8) {
        const __m256i X0 = _mm256_slli_epi32(_mm256_add_epi32(_mm256_set1_epi32(x), lanes), 8);
        const __m256i stepX = _mm256_srai_epi32(
            _mm256_mullo_epi32(_mm256_sub_epi32(_mm256_set1_epi32(cxf), X0), _mm256_set1_epi32(F)), 13);
        __m256i X = X0;
        __m256i inside = _mm256_set1_epi32(-1);
        KernelGather::WeightedSums sums;
        for (int k = 0; k < 32; ++k) {
            const __m256i column = KernelGather::fold(_mm256_srai_epi32(X, 8), W, inside);
            sums.add(_mm256_i32gather_epi32(rows[k], column, 4));
            X = _mm256_add_epi32(X, stepX);
        }
        if (_mm256_movemask_epi8(inside) != -1) {
            zoomRow(im, y, x, x + 8, cxf, cyf, F, dst);
            continue;
        }
        const __m256i px = KernelGather::packClamped(_mm256_srli_epi32(sums.a, 5), _mm256_srli_epi32(sums.r, 13),
                                                     _mm256_srli_epi32(sums.g, 13), _mm256_srli_epi32(sums.b, 13));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + x), px);
    }
    zoomRow(im, y, x, W, cxf, cyf, F, dst);
}
#endif

void kernelZoomBlur(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const QPoint c = KernelBand::centreOf(band, im.width, im.height);
    const int F = qMax(1, qBound(0, band.value(QStringLiteral("amount")).toInt(), kMaxAmount) / 2);
#if defined(__x86_64__)
    const bool avx2 = KernelShortcuts::avx2();
#endif
    // Rows go to the filter threads as they come free.
    KernelBand::RowBlocks blocks(req, band, im.height, 8, 8, runner, KernelBand::RowBlocks::Order::Interleaved);
    int top = 0, bottom = 0;
    while (blocks.next(top, bottom)) {
        for (int y = top; y < bottom; ++y) {
#if defined(__x86_64__)
            if (avx2) {
                zoomRowAvx2(im, y, c.x() * 256, c.y() * 256, F, im.dstRow(y));
                continue;
            }
#endif
            zoomRow(im, y, 0, im.width, c.x() * 256, c.y() * 256, F, im.dstRow(y));
        }
    }
}

} // namespace

LV_FILTER_KERNEL("ZoomBlur", kernelZoomBlur, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("amount"), 10, 0, kMaxAmount)
        .addValue(QStringLiteral("pointparameters"), QMetaType::QVariantMap, QVariantMap()));
