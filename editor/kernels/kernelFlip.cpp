// "Flip": mirrors left to right ("x") or top to bottom ("y") into a destination of
// the source's size (never the source itself). Another direction, or unequal
// sizes, write nothing.

#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "KernelSimd.h"

#include <cstring>

namespace {

// Reads backwards from the last pixel: for width 4, dst[0] to dst[3] take src[3], src[2], src[1]
// and src[0]. In place, the first writes would destroy pixels still to be read.
LV_KERNEL_CLONES void reverseRow(const uint32_t *src, uint32_t *dst, int width)
{
    const uint32_t *s = src + width - 1;
    for (int x = 0; x < width; ++x)
        dst[x] = s[-x];
}

void kernelFlip(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const QString direction = band.value(QStringLiteral("direction")).toString();
    const int startY = band.value(QStringLiteral("startY")).toInt();
    const int endY = band.value(QStringLiteral("endY")).toInt();
    runner->initProgress(req, startY, endY);
    const int W = req->srcWidth, H = req->srcHeight;
    if (!req->src || !req->dst || W != req->dstWidth || H != req->dstHeight || W < 1)
        return;
    const bool mirrorX = direction == QLatin1String("x");
    if (!mirrorX && direction != QLatin1String("y"))
        return;
    // Rows are addressed as packed 32-bit pixels, W apart, with no allowance for padding.
    const auto *src = reinterpret_cast<const uint32_t *>(req->src);
    auto *dst = reinterpret_cast<uint32_t *>(req->dst);
    // The band is clamped to the image. For "y" with H = 5, row 0 copies source row 4 and row 2
    // copies row 2; each row depends on y alone, so bands can run in any order.
    for (int y = qMax(startY, 0); y < qMin(endY, H); ++y) {
        if (mirrorX)
            reverseRow(src + int64_t(y) * W, dst + int64_t(y) * W, W);
        else
            std::memcpy(dst + int64_t(y) * W, src + int64_t(H - 1 - y) * W, size_t(W) * 4);
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("Flip", kernelFlip, false,
                 FilterParamSpec().setBands(FilterParamSpec::Bands::Rows).addText(QStringLiteral("direction"), QString()));
