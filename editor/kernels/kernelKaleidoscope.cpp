#include "FilterKernelRegistry.h"
#include "ImageMath.h"
#include "KernelBand.h"

#include <QPointF>
#include <cmath>

namespace {

constexpr double kKaleidoscopeWedge = M_PI / 3.0;

// Folds the vector (vx, vy) into the first 60-degree wedge after turning it back
// by rho: the six wedges map onto one, every second one mirrored. The zero vector
// stays.
void kaleidoscopeFold(double &vx, double &vy, double rho)
{
    const double r = std::sqrt(vx * vx + vy * vy);
    if (r == 0.0)
        return;
    double a = std::atan2(vy, vx) - rho;
    while (a < 0.0)
        a += 2.0 * M_PI;
    const double s = std::ceil(a / kKaleidoscopeWedge) - 1.0;
    double folded = a - s * kKaleidoscopeWedge;
    if (int(s) % 2 == 1)
        folded = kKaleidoscopeWedge - folded;
    vx = r * std::cos(folded);
    vy = r * std::sin(folded);
}

// The image folded three times into mirrored wedges about its centre, turned by
// "angle" (plus a hundredth of a degree) and zoomed by 1 + "amount" / 100, then
// moved so that the effect centre "centerpos" leads; sampled bilinearly with
// mirrored edges and stored as sampled.
void kernelKaleidoscope(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const int W = im.width;
    const int H = im.height;
    const double mx = float(W * 0.5);
    const double my = float(H * 0.5);
    const double rho = (band.value(QStringLiteral("angle")).toInt() + 0.01) * M_PI / 180.0;
    const double k = band.value(QStringLiteral("amount")).toInt() / 100.0 + 1.0;
    const int q = W / 4;
    // The centre is held within one image size around the image.
    const QPointF c =
        band.value(QStringLiteral("pointparameters")).toMap().value(QStringLiteral("centerpos")).toPointF();
    auto offset = [q](double v, int size) {
        return int((std::isfinite(v) ? qBound(-1.0, v, 2.0) : 0.0) * size - q);
    };
    const int ox = offset(c.x(), W);
    const int oy = offset(c.y(), H);
    for (int y = rows.first; y < rows.last; ++y) {
        uint32_t *dst = im.dstRow(y);
        for (int x = 0; x < W; ++x) {
            double vx = float(x - mx);
            double vy = float(y - my);
            kaleidoscopeFold(vx, vy, rho);
            vx = vx * k - mx;
            vy = vy * k - my;
            kaleidoscopeFold(vx, vy, rho);
            vx = vx * k - mx;
            vy = vy * k - my;
            kaleidoscopeFold(vx, vy, rho);
            dst[x] = ImageMath::bilinearInterpolate(im.src, W, H, float(vx + ox), float(vy + oy),
                                                    ImageMath::OverflowMirror, 0);
        }
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("Kaleidoscope", kernelKaleidoscope, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("amount"), 0, 0, 100)
        .addInt(QStringLiteral("angle"), 0, -180, 180)
        .addValue(QStringLiteral("pointparameters"), QMetaType::QVariantMap, QVariantMap()));
