/*
 * Shifts the colours of a band of rows by one amount, row by row through a small pixel loop, and
 * registers the kernel with its parameter range.
 */
#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelSimd.h"

// "amount" added to every colour, held to 0 .. 255 and lowered to the alpha; alpha
// is kept.

namespace {

LV_KERNEL_CLONES void leveltestRow(const uint32_t *src, uint32_t *dst, int width, int amount)
{
    for (int x = 0; x < width; ++x) {
        const uint32_t p = src[x];
        // With amount 100, a channel of 200 reaches 300 and is held to 255; under an alpha of 128
        // it then ends at 128.
        auto moved = [amount](int c) { return qBound(0, c + amount, 255); };
        dst[x] = KernelBand::clampedArgb(KernelBand::alphaOf(p), moved(KernelBand::redOf(p)),
                                         moved(KernelBand::greenOf(p)), moved(KernelBand::blueOf(p)));
    }
}

void kernelLeveltest(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    // On false, rows and im must not be used, so no pixel is touched.
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const int amount = band.value(QStringLiteral("amount")).toInt();
    for (int y = rows.first; y < rows.last; ++y) {
        leveltestRow(im.srcRow(y), im.dstRow(y), im.width, amount);
        runner->stepProgress();
    }
}

} // namespace

// Each output row needs only its own source row, which is what lets the work be split by rows.
LV_FILTER_KERNEL("Leveltest", kernelLeveltest, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("amount"), 0, -255, 255));
