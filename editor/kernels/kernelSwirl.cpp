#include "FilterKernelRegistry.h"
#include "ImageMath.h"
#include "KernelBand.h"

#include <QPoint>
#include <cmath>
#include <cstring>

// The swirl: every pixel turns about the centre by "amount" degrees per R pixels
// of distance (R a quarter of the smaller side), sampled bicubically with mirrored
// edges.

namespace {

constexpr double kMaxAmount = 3600.0;

void kernelSwirl(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const int W = im.width;
    const int H = im.height;
    const int R = qMin(W / 4, H / 4);
    const QPoint c = KernelBand::centreOf(band, W, H);
    double a = band.value(QStringLiteral("amount")).toDouble() * 0.017453292519943295;
    if (band.value(QStringLiteral("reverse")).toBool())
        a = -a;
    for (int y = rows.first; y < rows.last; ++y) {
        uint32_t *dst = im.dstRow(y);
        if (R == 0) {
            // Too small to turn: the source unchanged.
            std::memcpy(dst, im.srcRow(y), size_t(W) * 4);
        } else {
            const int dy = y - c.y();
            for (int x = 0; x < W; ++x) {
                const int dx = x - c.x();
                const double d = std::sqrt(double(dx) * dx + double(dy) * dy);
                const double theta = std::atan2(double(dy), double(dx)) + a * d / R;
                const uint32_t p = ImageMath::bicubicInterpolate(im.src, W, H, float(std::cos(theta) * d + c.x()),
                    float(std::sin(theta) * d + c.y()), ImageMath::OverflowMirror, 0);
                dst[x] = KernelBand::clampedPixel(p);
            }
        }
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("Swirl", kernelSwirl, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addReal(QStringLiteral("amount"), 90.0, -kMaxAmount, kMaxAmount)
        .addBool(QStringLiteral("reverse"), false)
        .addValue(QStringLiteral("pointparameters"), QMetaType::QVariantMap, QVariantMap()));
