#include "FilterKernelRegistry.h"
#include "FilterPerlinNoiseEngine.h"
#include "ImageMath.h"
#include "KernelBand.h"

namespace {

constexpr double kSwimMaxRate = 100000.0;

// Swimming: each pixel is sampled bilinearly (edges mirrored) at a position moved
// by Perlin turbulence of the engine at "engine", a field over the image's
// fractions at the depth "turbulence" x "rate", as far as "amount" x 2 x "rate"
// pixels; colours are kept within the alpha.
void kernelSwim(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    auto *engine = static_cast<FilterPerlinNoiseEngine *>(band.value(QStringLiteral("engine")).value<void *>());
    // The tables are built by the caller: building them here would race.
    if (!engine || !engine->isInitialized())
        return;
    const int amount = band.value(QStringLiteral("amount")).toInt();
    const int turbulence = band.value(QStringLiteral("turbulence")).toInt();
    const double rate = band.value(QStringLiteral("rate")).toFloat();
    const float s = float(amount * 2 * rate);
    const double h = double(s) / 2.0;
    const float z = float(turbulence * rate);
    for (int y = rows.first; y < rows.last; ++y) {
        const float fy = float(y) / float(im.height);
        uint32_t *dst = im.dstRow(y);
        for (int x = 0; x < im.width; ++x) {
            const float fx = float(x) / float(im.width);
            const float t1 = engine->turbulence3(fx + 0.5f, fy, z, 8.0f);
            const float t2 = engine->turbulence3(fx, fy + 0.5f, z, 8.0f);
            const float sx = float(double(t1) * s + (x - h));
            const float sy = float(double(t2) * s + (y - h));
            const uint32_t p = ImageMath::bilinearInterpolate(im.src, im.width, im.height, sx, sy,
                                                              ImageMath::OverflowMirror, 0);
            dst[x] = KernelBand::clampedPixel(p);
        }
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("Swim", kernelSwim, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("amount"), 50, 0, 100000)
        .addInt(QStringLiteral("turbulence"), 50, -1000000, 1000000)
        .addReal(QStringLiteral("rate"), 1.0, 0.0, kSwimMaxRate)
        .addPointer(QStringLiteral("engine"), true));
