#include "FilterKernelRegistry.h"
#include "ImageMath.h"
#include "KernelBand.h"

#include <QPointF>
#include <cmath>

namespace {

constexpr double kKaleidoscopeWedge = M_PI / 3.0;

// Folds vectors into the first 60-degree wedge after turning them back by rho: the
// six wedges map onto one, every second one mirrored. A vector of angle a (after
// the turn, in 0 .. 2 pi) lies in wedge s = ceil(a / 60 degrees) - 1 and goes to
// the angle a - s x 60 degrees, or 60 degrees minus that in odd wedges: a turn or a
// mirror fixed per wedge, so only the angle is computed per vector. The zero
// vector stays. The turn rho is at most half a circle and a bit either way.
class KaleidoscopeFold
{
public:
    explicit KaleidoscopeFold(double rho)
        : mRho(rho)
    {
        for (int s = -1; s <= kMaxWedge; ++s) {
            Map &m = mMaps[s + 1];
            m.mirror = s % 2 == 1;
            // Even wedges turn by -(rho + s x 60 degrees); odd ones mirror about
            // the line at half of (s + 1) x 60 degrees + rho.
            const double phi = m.mirror ? (s + 1) * kKaleidoscopeWedge + rho : -(rho + s * kKaleidoscopeWedge);
            m.c = std::cos(phi);
            m.s = std::sin(phi);
        }
    }

    void operator()(double &vx, double &vy) const
    {
        if (vx == 0.0 && vy == 0.0)
            return;
        double a = std::atan2(vy, vx) - mRho;
        while (a < 0.0)
            a += 2.0 * M_PI;
        const int s = qBound(-1, int(std::ceil(a / kKaleidoscopeWedge) - 1.0), kMaxWedge);
        const Map &m = mMaps[s + 1];
        const double x = vx, y = vy;
        if (m.mirror) {
            vx = x * m.c + y * m.s;
            vy = x * m.s - y * m.c;
        } else {
            vx = x * m.c - y * m.s;
            vy = x * m.s + y * m.c;
        }
    }

private:
    struct Map
    {
        bool mirror = false;
        double c = 1.0;
        double s = 0.0;
    };
    // With a turn of up to half a circle either way the angle after the turn stays
    // below three half circles: the wedge index stays at most 8.
    static constexpr int kMaxWedge = 11;
    double mRho;
    Map mMaps[kMaxWedge + 2];
};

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
    const KaleidoscopeFold fold(rho);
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
            fold(vx, vy);
            vx = vx * k - mx;
            vy = vy * k - my;
            fold(vx, vy);
            vx = vx * k - mx;
            vy = vy * k - my;
            fold(vx, vy);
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
