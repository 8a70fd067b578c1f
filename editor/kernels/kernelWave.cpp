#include "FilterKernelRegistry.h"
#include "ImageMath.h"
#include "KernelBicubic.h"
#include "KernelBand.h"
#include "KernelSimd.h"

#include <QPoint>
#include <cmath>
#include <vector>

// Ripples: every pixel is pushed along the radius from the centre by a cosine of
// its distance ("wavelength" radians per image height, "amplitude" pixels at
// most), sampled bicubically with mirrored edges.

namespace {

constexpr double kMaxWavelength = 100000.0;
constexpr double kMaxAmplitude = 100000.0;
// Rows per block: their positions are taken first, then sampled in strips.
constexpr int kBlockRows = 8;

// The sample positions of row y: the push depends on the distance alone, the
// same for columns dx and -dx, so it is taken once per |dx| (push[] holds
// k * |dx| / d and k * dy / d); the column -dx moves by the negation of the same
// product. The centre stays.
LV_KERNEL_CLONES void wavePositions(int W, int H, int y, QPoint c, double wavelength, double amplitude, double *push,
                                    float *sx, float *sy)
{
    const int dy = y - c.y();
    int nearest = 0, farthest = 0;
    KernelBand::columnReach(c.x(), W, nearest, farthest);
    for (int ax = nearest; ax <= farthest; ++ax) {
        if (ax == 0 && dy == 0) {
            push[0] = push[1] = 0.0;
            continue;
        }
        const double d = std::sqrt(double(ax) * ax + double(dy) * dy);
        const double k = std::cos(d / H * wavelength) * amplitude;
        push[2 * ax] = k * (ax / d);
        push[2 * ax + 1] = k * (dy / d);
    }
    for (int x = 0; x < W; ++x) {
        const int dx = x - c.x();
        float px = float(x), py = float(y);
        if (dx != 0 || dy != 0) {
            const int ax = dx < 0 ? -dx : dx;
            px = float(x + (dx < 0 ? -push[2 * ax] : push[2 * ax]));
            py = float(y + push[2 * ax + 1]);
        }
        sx[x] = px;
        sy[x] = py;
    }
}

void kernelWave(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const int W = im.width;
    const QPoint c = KernelBand::centreOf(band, W, im.height);
    const double wavelength = band.value(QStringLiteral("wavelength")).toDouble();
    const double amplitude = band.value(QStringLiteral("amplitude")).toDouble();
    int nearest = 0, farthest = 0;
    KernelBand::columnReach(c.x(), W, nearest, farthest);
    std::vector<double> push(2 * (size_t(farthest) + 1));
    std::vector<float> sx(size_t(kBlockRows) * size_t(W)), sy(size_t(kBlockRows) * size_t(W));
    // Rows go to the filter threads as they come free, all near one part of the
    // source together.
    KernelBand::RowBlocks blocks(req, band, im.height, kBlockRows, 8, runner, KernelBand::RowBlocks::Order::Interleaved);
    int top = 0, bottom = 0;
    while (blocks.next(top, bottom)) {
        for (int y = top; y < bottom; ++y) {
            const size_t at = size_t(y - top) * size_t(W);
            wavePositions(W, im.height, y, c, wavelength, amplitude, push.data(), sx.data() + at, sy.data() + at);
        }
        KernelBicubic::sampleBlock(im, ImageMath::OverflowMirror, top, bottom, sx.data(), sy.data());
    }
}

} // namespace

LV_FILTER_KERNEL("Wave", kernelWave, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addReal(QStringLiteral("wavelength"), 20.0, -kMaxWavelength, kMaxWavelength)
        .addReal(QStringLiteral("amplitude"), 10.0, -kMaxAmplitude, kMaxAmplitude)
        .addValue(QStringLiteral("pointparameters"), QMetaType::QVariantMap, QVariantMap()));
