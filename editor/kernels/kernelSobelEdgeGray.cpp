#include "FilterKernelRegistry.h"
#include "KernelBand.h"

#include <cmath>

namespace {

constexpr int kMaxSobelGrayAmount = 10000;

// The gradient direction in degrees: 0 without a gradient or for a horizontal
// edge (X = 0), 90 for a vertical one (Y = 0); otherwise from the arc tangent of
// the truncated quotient X / Y, so directions are quantised.
float sobelAngle(qint64 X, qint64 Y)
{
    if (X == 0)
        return 0.0f;
    if (Y == 0)
        return 90.0f;
    const double alpha = std::atan(double(X / Y)) * 180.0 / M_PI;
    return float((X < 0) != (Y < 0) ? 180.0 - alpha : alpha);
}

// Edges of a grey image (the red channel, weighted by alpha) as opaque grey: 255
// minus the Sobel magnitude, or with "reverse" the magnitude itself; with
// "anglemap" also the gradient direction of every pixel.
void kernelSobelEdgeGray(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const int W = im.width;
    const int H = im.height;
    const float f = float(band.value(QStringLiteral("amount")).toInt()) / 50.0f;
    const bool reverse = band.value(QStringLiteral("reverse")).toBool();
    auto *angles = static_cast<float *>(band.value(QStringLiteral("anglemap")).value<void *>());
    auto grey = [&](int x, int y) {
        const uint32_t p = im.srcRow(qBound(0, y, H - 1))[qBound(0, x, W - 1)];
        return qint64(((p >> 16) & 255) * (p >> 24) / 255);
    };
    for (int y = rows.first; y < rows.last; ++y) {
        uint32_t *dst = im.dstRow(y);
        for (int x = 0; x < W; ++x) {
            const qint64 X = (grey(x - 1, y - 1) + 2 * grey(x - 1, y) + grey(x - 1, y + 1))
                - (grey(x + 1, y - 1) + 2 * grey(x + 1, y) + grey(x + 1, y + 1));
            const qint64 Y = (grey(x - 1, y + 1) + 2 * grey(x, y + 1) + grey(x + 1, y + 1))
                - (grey(x - 1, y - 1) + 2 * grey(x, y - 1) + grey(x + 1, y - 1));
            double m = std::sqrt(double(X * X + Y * Y));
            if (f != 0.0f)
                m *= double(f);
            const int e = m >= 256.0 ? 256 : m > 0.0 ? int(m) : 0;
            int v = 255 - e < 0 ? 0 : 255 - e;
            if (reverse)
                v = 255 - v;
            dst[x] = KernelBand::clampedArgb(255, v, v, v);
            if (angles)
                angles[qint64(y) * W + x] = sobelAngle(X, Y);
        }
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("SobelEdgeGray", kernelSobelEdgeGray, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("amount"), 50, -kMaxSobelGrayAmount, kMaxSobelGrayAmount)
        .addBuffer(QStringLiteral("anglemap"), int(sizeof(float)), 0, false)
        .addBool(QStringLiteral("reverse"), false));
