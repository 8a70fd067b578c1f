#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelRandom.h"

#include <climits>

namespace {

int jitterOffset(float unit, int radius)
{
    return int((double(unit) - 0.5) * (2.0 * radius));
}

// One row: each pixel is the source pixel at a random offset of up to radius on
// each axis, the position clamped to the image.
template <class Unit>
void jitterRow(const KernelBand::Images &im, int y, int radius, Unit unit)
{
    uint32_t *dst = im.dstRow(y);
    for (int x = 0; x < im.width; ++x) {
        const int ox = jitterOffset(unit(), radius);
        const int oy = jitterOffset(unit(), radius);
        const int sx = qMax(qMin(x + ox, im.width - 1), 0);
        const int sy = qMax(qMin(y + oy, im.height - 1), 0);
        dst[x] = im.srcRow(sy)[sx];
    }
}

// With "seed" every row draws from a sequence of (seed, row), so a recorded run
// gives the same picture again whatever the band split; without it the filter
// thread's own generator draws, and every run differs.
void kernelJitter(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const int radius = band.value(QStringLiteral("radius")).toInt();
    const QVariant seed = band.value(QStringLiteral("seed"));
    for (int y = rows.first; y < rows.last; ++y) {
        if (seed.isValid()) {
            KernelRandom::Sequence sequence(seed.toUInt(), quint32(y));
            jitterRow(im, y, radius, [&sequence] { return sequence.unit(); });
        } else {
            jitterRow(im, y, radius, [] { return KernelRandom::unit(); });
        }
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("Jitter", kernelJitter, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Rows)
                     .setRandom(true)
                     .addInt(QStringLiteral("radius"), 0, 0, 1000000)
                     .addInt(QStringLiteral("seed"), 0, 0, INT_MAX));
