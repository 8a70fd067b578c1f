#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "ImageMath.h"
#include "KernelBand.h"
#include "KernelSimd.h"

#include <QPointF>
#include <cmath>

namespace {

enum class Mapping { Square, Root, Swirl, Cylinder };

Mapping mappingOf(const QString &type)
{
    if (type == QLatin1String("reverseFisheye") || type == QLatin1String("pinch"))
        return Mapping::Root;
    if (type == QLatin1String("circleSwirl"))
        return Mapping::Swirl;
    if (type == QLatin1String("cilinderMirror"))
        return Mapping::Cylinder;
    // "fisheye", "punch" and anything else.
    return Mapping::Square;
}

// What a band of "Circle" needs: the mapping, its centre, radius, strength s and
// divisor q, and the image sides.
struct Circle
{
    Mapping mapping = Mapping::Square;
    bool border = false;
    int cx = 0, cy = 0;
    double R = 0;
    float s = 0, q = 1;
    int W = 0, H = 0;
};

// One destination row. The square and root mappings move a pixel along its ray
// from the centre, whose direction (cos a, sin a) is (dx, dy) / r.
LV_KERNEL_CLONES void circleRow(const Circle &c, const uint32_t *src, int y, uint32_t *d)
{
    const int W = c.W, H = c.H;
    const double dy = c.cy - y;
    const double dy2 = dy * dy;
    for (int x = 0; x < W; ++x) {
        const double dx = c.cx - x;
        const double r = std::sqrt(dx * dx + dy2);
        // A pixel beyond the circle samples its own position. With the middle as
        // centre that is the top-left pixel of an even-sized image; on odd sides the
        // right and bottom corners lie beyond as well.
        double sx = x, sy = y;
        if (r < c.R) {
            switch (c.mapping) {
            case Mapping::Cylinder:
                sx = std::abs(std::atan2(dy, dx) * W / 6.2831852);
                sy = std::abs(r * H / c.R);
                break;
            case Mapping::Swirl: {
                const double a = std::atan2(dy, dx) + r / c.s;
                sx = c.cx - std::cos(a) * r;
                sy = c.cy - std::sin(a) * r;
                break;
            }
            case Mapping::Square:
            case Mapping::Root: {
                double r2;
                if (c.mapping == Mapping::Square) {
                    const double t = r * r / c.R;
                    r2 = c.s == 1.0f ? t : (r + (t - r) * c.s) / c.q;
                } else {
                    const double t = std::sqrt(c.R * r);
                    r2 = (r + (t - r) * c.s) / c.q;
                }
                // At the centre itself the ray is the angle 0.
                const double k = r > 0.0 ? r2 / r : 0.0;
                sx = r > 0.0 ? c.cx - dx * k : c.cx - r2;
                sy = c.cy - dy * k;
                break;
            }
            }
            if (c.border && (sx < 0.0 || sx > W - 1 || sy < 0.0 || sy > H - 1))
                continue;
        } else if (c.border) {
            continue;
        }
        const uint32_t p = ImageMath::bicubicInterpolate(src, W, H, float(sx), float(sy), ImageMath::OverflowNone, 0);
        d[x] = KernelBand::clampedArgb(KernelBand::alphaOf(p), KernelBand::redOf(p), KernelBand::greenOf(p),
                                       KernelBand::blueOf(p));
    }
}

// The inside of the circle around the centre through the farthest corner remapped:
// fisheye and punch push pixels out (square of the distance), reverse fisheye and
// pinch pull them in (root of the distance), the swirl turns them by their
// distance, the cylinder mirror unrolls the angle across the width. Samples are
// bicubic, transparent outside the image; with "border" a pixel whose sample falls
// outside is left as it was.
void kernelCircle(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    Circle c;
    c.W = im.width;
    c.H = im.height;
    c.mapping = mappingOf(band.value(QStringLiteral("type")).toString());
    c.border = band.value(QStringLiteral("border")).toInt() != 0;
    const auto point = band.constFind(QStringLiteral("pointparameters"));
    if (point != band.constEnd()) {
        const QPointF p = point->toMap().value(QStringLiteral("centerpos")).toPointF();
        // Centres off the image are brought to its edge, so that the radius stays finite.
        c.cx = int(qBound(0.0, std::isfinite(p.x()) ? p.x() : 0.5, 1.0) * c.W);
        c.cy = int(qBound(0.0, std::isfinite(p.y()) ? p.y() : 0.5, 1.0) * c.H);
        const double mx = qMax(c.W - c.cx, c.cx);
        const double my = qMax(c.H - c.cy, c.cy);
        c.R = std::sqrt(mx * mx + my * my);
    } else {
        c.cx = c.W / 2;
        c.cy = c.H / 2;
        c.R = std::sqrt(double(c.cx) * c.cx + double(c.cy) * c.cy);
    }
    c.s = float(band.value(QStringLiteral("amount")).toInt()) / 100.0f;
    if (c.mapping == Mapping::Swirl && c.s == 0.0f)
        c.s = 1.0f;
    if (c.mapping == Mapping::Root)
        c.q = 2.0f * c.s + 1.0f;
    if (c.mapping == Mapping::Square && c.s < 0.0f)
        c.q = 1.0f - c.s;
    for (int y = rows.first; y < rows.last; ++y) {
        circleRow(c, im.src, y, im.dstRow(y));
        runner->stepProgress();
    }
}

} // namespace

// The fisheye panel sends -100 .. 100 and the type "fisheye".
LV_FILTER_KERNEL("Circle", kernelCircle, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Rows)
                     .addText(QStringLiteral("type"), QStringLiteral("fisheye"))
                     .addInt(QStringLiteral("amount"), 50, -100, 100)
                     .addInt(QStringLiteral("border"), 0, 0, 1));
