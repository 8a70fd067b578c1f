#include "FilterKernelRegistry.h"
#include "ImageMath.h"
#include "KernelBand.h"

#include <QPoint>
#include <cmath>

// Ripples: every pixel is pushed along the radius from the centre by a cosine of
// its distance ("wavelength" radians per image height, "amplitude" pixels at
// most), sampled bicubically with mirrored edges.

namespace {

constexpr double kMaxWavelength = 100000.0;
constexpr double kMaxAmplitude = 100000.0;

void kernelWave(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const int W = im.width;
    const int H = im.height;
    const QPoint c = KernelBand::centreOf(band, W, H);
    const double wavelength = band.value(QStringLiteral("wavelength")).toDouble();
    const double amplitude = band.value(QStringLiteral("amplitude")).toDouble();
    for (int y = rows.first; y < rows.last; ++y) {
        const int dy = y - c.y();
        uint32_t *dst = im.dstRow(y);
        for (int x = 0; x < W; ++x) {
            const int dx = x - c.x();
            float sx = float(x), sy = float(y);
            if (dx != 0 || dy != 0) {
                const double d = std::sqrt(double(dx) * dx + double(dy) * dy);
                const double k = std::cos(d / H * wavelength) * amplitude;
                sx = float(x + k * (dx / d));
                sy = float(y + k * (dy / d));
            }
            const uint32_t p = ImageMath::bicubicInterpolate(im.src, W, H, sx, sy, ImageMath::OverflowMirror, 0);
            dst[x] = KernelBand::clampedPixel(p);
        }
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("Wave", kernelWave, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addReal(QStringLiteral("wavelength"), 20.0, -kMaxWavelength, kMaxWavelength)
        .addReal(QStringLiteral("amplitude"), 10.0, -kMaxAmplitude, kMaxAmplitude)
        .addValue(QStringLiteral("pointparameters"), QMetaType::QVariantMap, QVariantMap()));
