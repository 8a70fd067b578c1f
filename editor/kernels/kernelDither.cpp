#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelSimd.h"

// Black and white by a threshold: the grey of each pixel (its low eight bits),
// plus for "ditherType" 1 and 2 the entry of the caller's ordered-dither "table"
// ("tableWidth" x "tableHeight" ints, row y mod height, column x mod width), below
// "threshold" gives black, otherwise white, both with the pixel's alpha (white
// premultiplied as alpha in every channel). Other types write nothing.

namespace {

constexpr int kDitherMaxTable = 8;

LV_KERNEL_INLINE uint32_t ditherPixel(uint32_t p, int offset, int threshold)
{
    const float grey = 0.299f * float(KernelBand::redOf(p)) + 0.587f * float(KernelBand::greenOf(p))
                       + 0.114f * float(KernelBand::blueOf(p));
    const int value = (int(grey) & 255) + offset;
    const uint32_t a = p >> 24;
    return value < threshold ? a << 24 : a * 0x01010101u;
}

// A null tableRow compares the grey alone.
LV_KERNEL_CLONES void ditherRow(const uint32_t *src, uint32_t *dst, int width, const int *tableRow, int tableWidth,
                                int threshold)
{
    if (!tableRow) {
        for (int x = 0; x < width; ++x)
            dst[x] = ditherPixel(src[x], 0, threshold);
        return;
    }
    for (int x = 0, tx = 0; x < width; ++x) {
        dst[x] = ditherPixel(src[x], tableRow[tx], threshold);
        if (++tx == tableWidth)
            tx = 0;
    }
}

void kernelDither(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const int type = band.value(QStringLiteral("ditherType")).toInt();
    const int threshold = band.value(QStringLiteral("threshold")).toInt();
    const int *table = static_cast<const int *>(band.value(QStringLiteral("table")).value<void *>());
    const int tw = band.value(QStringLiteral("tableWidth")).toInt();
    const int th = band.value(QStringLiteral("tableHeight")).toInt();
    if (type < 0 || type > 2 || (type > 0 && !table))
        return;
    for (int y = rows.first; y < rows.last; ++y) {
        ditherRow(im.srcRow(y), im.dstRow(y), im.width, type > 0 ? table + (y % th) * tw : nullptr, tw, threshold);
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("Dither", kernelDither, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("ditherType"), 0, -1000000, 1000000)
        .addInt(QStringLiteral("threshold"), 128, -1000000, 1000000)
        .addBuffer(QStringLiteral("table"), 0, kDitherMaxTable * kDitherMaxTable * int(sizeof(int)), false)
        .addInt(QStringLiteral("tableWidth"), 4, 1, kDitherMaxTable)
        .addInt(QStringLiteral("tableHeight"), 4, 1, kDitherMaxTable));
