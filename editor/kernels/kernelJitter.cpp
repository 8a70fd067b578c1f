#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelRandom.h"

#include <climits>

namespace {

// Rows and columns of the blocks a seeded band is walked in: the source rows that a
// block reads (its own and the radius around them) stay in the cache while it runs.
constexpr int kJitterBlockRows = 64;
constexpr int kJitterBlockColumns = 512;

int jitterOffset(float unit, int radius)
{
    return int((double(unit) - 0.5) * (2.0 * radius));
}

float jitterUnit(int draw)
{
    return float(draw) * (1.0f / 2147483648.0f);
}

inline uint32_t jitterPixel(const KernelBand::Images &im, int x, int y, int ox, int oy)
{
    const int sx = qMax(qMin(x + ox, im.width - 1), 0);
    const int sy = qMax(qMin(y + oy, im.height - 1), 0);
    return im.srcRow(sy)[sx];
}

// Each pixel is the source pixel at a random offset of up to "radius" on each axis,
// the position clamped to the image. With "seed" pixel x of row y takes draws 2x
// and 2x + 1 of the sequence (seed, y), so a recorded run gives the same picture
// again whatever the band split and walk order; without it the filter thread's own
// generator draws, and every run differs.
void kernelJitter(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const int radius = band.value(QStringLiteral("radius")).toInt();
    const QVariant seed = band.value(QStringLiteral("seed"));
    if (!seed.isValid()) {
        for (int y = rows.first; y < rows.last; ++y) {
            uint32_t *dst = im.dstRow(y);
            for (int x = 0; x < im.width; ++x) {
                const int ox = jitterOffset(KernelRandom::unit(), radius);
                const int oy = jitterOffset(KernelRandom::unit(), radius);
                dst[x] = jitterPixel(im, x, y, ox, oy);
            }
            runner->stepProgress();
        }
        return;
    }
    const quint32 seedValue = seed.toUInt();
    for (int y0 = rows.first; y0 < rows.last; y0 += kJitterBlockRows) {
        const int y1 = qMin(rows.last, y0 + kJitterBlockRows);
        for (int x0 = 0; x0 < im.width; x0 += kJitterBlockColumns) {
            const int x1 = qMin(im.width, x0 + kJitterBlockColumns);
            for (int y = y0; y < y1; ++y) {
                const KernelRandom::Sequence sequence(seedValue, quint32(y));
                uint32_t *dst = im.dstRow(y);
                for (int x = x0; x < x1; ++x) {
                    const int ox = jitterOffset(jitterUnit(sequence.drawAt(2 * quint64(x))), radius);
                    const int oy = jitterOffset(jitterUnit(sequence.drawAt(2 * quint64(x) + 1)), radius);
                    dst[x] = jitterPixel(im, x, y, ox, oy);
                }
            }
        }
        for (int y = y0; y < y1; ++y)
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
