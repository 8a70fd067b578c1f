#include "FilterKernelRegistry.h"
#include "FilterMath.h"
#include "ImageMath.h"
#include "KernelBand.h"
#include "KernelSimd.h"

#include <QPointF>
#include <cmath>
#include <cstring>
#include <vector>

// The tiny planet: a polar projection of a panorama. Every destination pixel's
// distance from the reference point picks a source row (compressed so that it
// approaches R without reaching it) and its direction a source column. In mirror
// mode the panorama continues as its mirror image, so the planet closes without a
// seam; otherwise a destination wider than the source is made up for by turning.

namespace {

constexpr double kMaxZoom = 1000.0;
constexpr int kMaxPlanetAngle = 3600;

// What every row of one band shares.
struct TinyPlanetRow
{
    const uint32_t *src;
    int W, H, D, R, count;
    double zoom, kappa, alpha, tau, factor;
    bool mirror, flip;
    ImageMath::OverflowMethod overflow;
};

// Columns 0 .. count - 1 of one destination row, dy from the reference point.
// The columns' dx run from -reach (or 1 - reach) to reach - 1 (or reach), through
// 0; the compressed distance depends on dx only through dx * dx, the same for dx
// and -dx: each |dx| is computed once, into radii (reach + 1 entries).
LV_KERNEL_CLONES void tinyPlanetRow(const TinyPlanetRow &r, double dy, int reach, double *radii, uint32_t *dst)
{
    for (int a = 0; a <= reach; ++a) {
        const double dx = a;
        double rho = std::sqrt(dx * dx + dy * dy) / (2 * r.zoom);
        if (rho > 0)
            rho = (1 - std::exp(r.kappa * rho / r.R)) * r.R;
        radii[a] = r.flip ? rho : r.R - rho;
    }
    for (int k = 0; k < r.count; ++k) {
        const int column = r.mirror ? (r.W - 1 - r.W / 2) - k : k - r.D / 2;
        const double dx = column;
        const double rr = radii[std::abs(column)];
        const double theta =
            FilterMath::remainderOfTurn(std::atan2(dy, dx) + 25.132741228718345 - r.alpha - r.tau * rr);
        const uint32_t p = ImageMath::bilinearInterpolate(r.src, r.W, r.H, float(theta / 6.283185307179586 * r.factor),
                                                          float(rr), r.overflow, 0);
        dst[k] = KernelBand::clampedPixel(p);
    }
}

void kernelTinyPlanet(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    const int W = req->srcWidth;
    const int H = req->srcHeight;
    const int D = req->dstWidth;
    if (rows.first >= rows.last || W <= 0 || H <= 0)
        return;
    const auto *src = reinterpret_cast<const uint32_t *>(req->src);
    const double zoom = band.value(QStringLiteral("zoom")).toDouble();
    const int angle = band.value(QStringLiteral("angle")).toInt();
    const int twist = band.value(QStringLiteral("twist")).toInt();
    const bool mirror = band.value(QStringLiteral("mirror")).toBool();
    const bool flip = band.value(QStringLiteral("flip")).toBool();
    const double tau = twist * 0.017453292519943295 / H;
    const QVariant centre = band.value(QStringLiteral("center"));
    double c0 = double(H / 2);
    if (centre.isValid()) {
        const double x = centre.toPointF().x();
        if (std::isfinite(x))
            c0 = qBound(-1e6, x, 1e6);
    }

    int R, count;
    double alpha, kappa, factor;
    ImageMath::OverflowMethod overflow;
    if (mirror) {
        R = qMin(2 * W, H);
        alpha = (flip ? angle : -angle) * 0.017453292519943295;
        kappa = -2;
        count = W;
        factor = 2.0 * W;
        overflow = ImageMath::OverflowMirror;
    } else {
        R = qMin(W, H);
        alpha = ((flip ? -angle : angle) + 90 - double(D - W) / W * 180) * 0.017453292519943295;
        kappa = -1.5;
        count = D;
        factor = W;
        overflow = ImageMath::OverflowClamp;
    }
    TinyPlanetRow row;
    row.src = src;
    row.W = W;
    row.H = H;
    row.D = D;
    row.R = R;
    row.count = count;
    row.zoom = zoom;
    row.kappa = kappa;
    row.alpha = alpha;
    row.tau = tau;
    row.factor = factor;
    row.mirror = mirror;
    row.flip = flip;
    row.overflow = overflow;
    // The farthest |dx| of a row: W / 2 or D / 2 columns left of the reference
    // column (at most as many right of it).
    const int reach = mirror ? W / 2 : D / 2;
    std::vector<double> radii(size_t(reach) + 1);
    for (int y = rows.first; y < rows.last; ++y) {
        auto *dst = reinterpret_cast<uint32_t *>(req->dst + qint64(y) * D * 4);
        if (!(zoom > 0)) {
            std::memcpy(dst, src + qint64(y) * W, size_t(qMin(W, D)) * 4);
            runner->stepProgress();
            continue;
        }
        tinyPlanetRow(row, (flip ? H - 1 - y : y) - c0, reach, radii.data(), dst);
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("TinyPlanet", kernelTinyPlanet, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addReal(QStringLiteral("zoom"), 1.0, -kMaxZoom, kMaxZoom)
        .addInt(QStringLiteral("angle"), 0, -kMaxPlanetAngle, kMaxPlanetAngle)
        .addInt(QStringLiteral("twist"), 0, -kMaxPlanetAngle, kMaxPlanetAngle)
        .addBool(QStringLiteral("mirror"), false)
        .addBool(QStringLiteral("flip"), false)
        .addValue(QStringLiteral("center"), QMetaType::QPointF, QVariant()));
