#include "FilterKernelRegistry.h"
#include "ImageMath.h"
#include "KernelBand.h"
#include "KernelSimd.h"

#include <QPointF>
#include <cmath>

namespace {

constexpr double kKaleidoscopeWedge = M_PI / 3.0;

// Folds vectors into the first 60-degree wedge after turning them back by rho: the
// six wedges map onto one, every second one mirrored. A vector of angle a (after
// the turn, in 0 .. 2 pi) lies in wedge s = ceil(a / 60 degrees) - 1 and goes to
// the angle a - s x 60 degrees, or 60 degrees minus that in odd wedges: a turn or a
// mirror fixed per wedge. The wedge is told by the sides of the wedge boundaries
// the turned vector lies on, without computing its angle. The zero vector stays.
class KaleidoscopeFold
{
public:
    explicit KaleidoscopeFold(double rho)
        : mCos(std::cos(rho))
        , mSin(std::sin(rho))
    {
        for (int s = -1; s <= 5; ++s) {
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
        const Map &m = mMaps[wedge(vx * mCos + vy * mSin, vy * mCos - vx * mSin) + 1];
        const double x = vx, y = vy;
        if (m.mirror) {
            vx = x * m.c + y * m.s;
            vy = x * m.s - y * m.c;
        } else {
            vx = x * m.c - y * m.s;
            vy = x * m.s + y * m.c;
        }
    }

    // ceil(a / 60 degrees) - 1 for the angle a in 0 .. 2 pi of (u, w): the number of
    // the boundaries at 60, 120, ..., 300 degrees below a, and -1 at a = 0 itself.
    // The cross product of a boundary's direction with (u, w) is positive when a
    // lies less than half a circle beyond it.
    static int wedge(double u, double w)
    {
        constexpr double kSin60 = 0.86602540378443864676;
        if (w > 0.0 || (w == 0.0 && u < 0.0))
            return int(0.5 * w - kSin60 * u > 0.0) + int(-0.5 * w - kSin60 * u > 0.0);
        if (w == 0.0)
            return -1;
        return 3 + int(-0.5 * w + kSin60 * u > 0.0) + int(0.5 * w + kSin60 * u > 0.0);
    }

private:
    struct Map
    {
        bool mirror = false;
        double c = 1.0;
        double s = 0.0;
    };
    double mCos;
    double mSin;
    Map mMaps[7];
};

// What a row of the kaleidoscope needs: the fold, the zoom k, the image middle
// (mx, my), where the effect centre moves the samples (ox, oy) and the source.
struct KaleidoscopeRows
{
    KaleidoscopeFold fold;
    double k = 1.0;
    double mx = 0, my = 0;
    int ox = 0, oy = 0;
    const uint32_t *src = nullptr;
    int W = 0, H = 0;
};

// Columns x0 .. x1 - 1 of row y.
LV_KERNEL_CLONES void kaleidoscopeRow(const KaleidoscopeRows &r, int y, int x0, int x1, uint32_t *dst)
{
    const double k = r.k;
    for (int x = x0; x < x1; ++x) {
        double vx = float(x - r.mx);
        double vy = float(y - r.my);
        r.fold(vx, vy);
        vx = vx * k - r.mx;
        vy = vy * k - r.my;
        r.fold(vx, vy);
        vx = vx * k - r.mx;
        vy = vy * k - r.my;
        r.fold(vx, vy);
        dst[x] = ImageMath::bilinearInterpolate(r.src, r.W, r.H, float(vx + r.ox), float(vy + r.oy),
                                                ImageMath::OverflowMirror, 0);
    }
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
    const double rho = (band.value(QStringLiteral("angle")).toInt() + 0.01) * M_PI / 180.0;
    KaleidoscopeRows r{KaleidoscopeFold(rho)};
    r.mx = float(W * 0.5);
    r.my = float(H * 0.5);
    r.k = band.value(QStringLiteral("amount")).toInt() / 100.0 + 1.0;
    r.src = im.src;
    r.W = W;
    r.H = H;
    const int q = W / 4;
    // The centre is held within one image size around the image.
    const QPointF c =
        band.value(QStringLiteral("pointparameters")).toMap().value(QStringLiteral("centerpos")).toPointF();
    auto offset = [q](double v, int size) {
        return int((std::isfinite(v) ? qBound(-1.0, v, 2.0) : 0.0) * size - q);
    };
    r.ox = offset(c.x(), W);
    r.oy = offset(c.y(), H);
    // In tiles: the samples of neighbouring pixels lie near each other in the
    // source, but a row crosses many wedges whose samples run down the source's
    // columns, touching a page of it for every pixel.
    constexpr int kTileRows = 16;
    constexpr int kTileColumns = 64;
    for (int y0 = rows.first; y0 < rows.last; y0 += kTileRows) {
        const int y1 = qMin(y0 + kTileRows, rows.last);
        for (int x0 = 0; x0 < W; x0 += kTileColumns) {
            const int x1 = qMin(x0 + kTileColumns, W);
            for (int y = y0; y < y1; ++y)
                kaleidoscopeRow(r, y, x0, x1, im.dstRow(y));
        }
        for (int y = y0; y < y1; ++y)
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
