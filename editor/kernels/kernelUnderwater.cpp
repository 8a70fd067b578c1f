#include "FilterKernelRegistry.h"
#include "ImageMath.h"
#include "KernelBand.h"

#include <cmath>
#include <vector>

namespace {

constexpr double kUnderwaterMaxRate = 100000.0;

// Three sine waves of one angle, a wave crest that is not a plain sine.
float underwaterWaves(double position, double phase)
{
    const double a = float(2.0 * M_PI * (position + phase));
    return float(std::sin(a) + std::sin(0.7 * a + 0.3) + std::sin(0.8 * a + 1.0));
}

// Under water: each pixel is sampled bilinearly (edges mirrored) at a position
// moved by sums of sine waves, horizontally by a wave along x / 2 + y over the
// height, vertically by one along x + y / 2 over the width; colours are kept
// within the alpha.
void kernelUnderwater(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const float A = band.value(QStringLiteral("rate")).toFloat() * float(band.value(QStringLiteral("amount")).toInt());
    const double phase = double(band.value(QStringLiteral("turbulence")).toFloat()) / 100.0;
    const double W = im.width;
    const double H = im.height;
    // The horizontal shift depends on x + 2y only, the vertical one on 2x + y
    // only: one table of each serves the band (x / 2 + y = (x + 2y) / 2 exactly).
    const int sumsX = im.width + 2 * rows.last;
    const int sumsY = 2 * im.width + rows.last;
    std::vector<float> shiftX(static_cast<size_t>(sumsX)), shiftY(static_cast<size_t>(sumsY));
    for (int k = 2 * rows.first; k < sumsX; ++k)
        shiftX[size_t(k)] = underwaterWaves(k / 2.0 * 6.0 / H, phase) * A / 12.0f;
    for (int k = rows.first; k < sumsY; ++k)
        shiftY[size_t(k)] = underwaterWaves(k / 2.0 * 6.0 / W, phase) * A / 15.0f;
    for (int y = rows.first; y < rows.last; ++y) {
        uint32_t *dst = im.dstRow(y);
        for (int x = 0; x < im.width; ++x) {
            const float dx = shiftX[size_t(x + 2 * y)];
            const float dy = shiftY[size_t(2 * x + y)];
            const uint32_t p = ImageMath::bilinearInterpolate(im.src, im.width, im.height, float(x) + dx,
                                                              float(y) + dy, ImageMath::OverflowMirror, 0);
            dst[x] = KernelBand::clampedPixel(p);
        }
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("Underwater", kernelUnderwater, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("amount"), 50, 0, 100000)
        .addReal(QStringLiteral("turbulence"), 50.0, -1000000.0, 1000000.0)
        .addReal(QStringLiteral("rate"), 1.0, 0.0, kUnderwaterMaxRate));
