#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelSimd.h"

#include <QPointF>

// The zoom blur: every pixel averages 32 samples on the segment from it toward
// the centre, in fixed point (8 fractional bits) and integers only.

namespace {

constexpr int kMaxAmount = 100;

// Four samples at a time: positions X, Y in 1/256 pixel, folded into the image.
LV_KERNEL_CLONES void zoomRow(const KernelBand::Images &im, int y, int cxf, int cyf, int F, uint32_t *dst)
{
    const int W = im.width;
    const int H = im.height;
    const int stepY = ((cyf - y * 256) * F) >> 13;
    const int Y0 = y * 256;
    for (int x = 0; x < W; ++x) {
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

void kernelZoomBlur(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const QPoint c = KernelBand::centreOf(band, im.width, im.height);
    const int F = qMax(1, qBound(0, band.value(QStringLiteral("amount")).toInt(), kMaxAmount) / 2);
    // Rows go to the filter threads as they come free.
    KernelBand::RowBlocks blocks(req, band, im.height, 8, 8, runner, KernelBand::RowBlocks::Order::Interleaved);
    int top = 0, bottom = 0;
    while (blocks.next(top, bottom)) {
        for (int y = top; y < bottom; ++y)
            zoomRow(im, y, c.x() * 256, c.y() * 256, F, im.dstRow(y));
    }
}

} // namespace

LV_FILTER_KERNEL("ZoomBlur", kernelZoomBlur, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("amount"), 10, 0, kMaxAmount)
        .addValue(QStringLiteral("pointparameters"), QMetaType::QVariantMap, QVariantMap()));
