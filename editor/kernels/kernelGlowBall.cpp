#include "ColorUtil.h"
#include "FilterKernelRegistry.h"
#include "KernelBand.h"

#include <cmath>
#include <cstring>

// A soft glow ("GlowBall") and a ring ("Halos") screened onto the image inside a
// circle of radius "size" about ("center_x", "center_y"); every other pixel is
// copied.

namespace {

constexpr int kMaxCoordinate = 1 << 20;
constexpr int kMaxSize = 1 << 20;

// Copies the band's rows and screens top(d) (d the distance over the radius) onto
// the pixels of the circle's box for which it gives a value; none gives zero.
template <typename Top>
void screenCircle(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, Top top)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const int W = im.width;
    const int cx = band.value(QStringLiteral("center_x")).toInt();
    const int cy = band.value(QStringLiteral("center_y")).toInt();
    const int r = band.value(QStringLiteral("size")).toInt();
    const int opacity = band.value(QStringLiteral("opacity")).toInt();
    for (int y = rows.first; y < rows.last; ++y) {
        const uint32_t *src = im.srcRow(y);
        uint32_t *dst = im.dstRow(y);
        std::memcpy(dst, src, size_t(W) * 4);
        if (r > 0 && y >= qint64(cy) - r && y <= qint64(cy) + r) {
            const int x0 = int(qMax<qint64>(0, qint64(cx) - r));
            const int x1 = int(qMin<qint64>(W - 1, qint64(cx) + r));
            for (int x = x0; x <= x1; ++x) {
                const double dx = double(cx) - x, dy = double(cy) - y;
                uint32_t glow = 0;
                if (top(std::sqrt(dx * dx + dy * dy) / r, glow)) {
                    const uint32_t p = ColorUtil::blendPixel(src[x], glow, ColorUtil::BlendScreen, opacity);
                    dst[x] = KernelBand::clampedPixel(p);
                }
            }
        }
        runner->stepProgress();
    }
}

// An opaque grey of (1 - L)^2 inside the circle.
void kernelGlowBall(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    screenCircle(req, band, runner, [](double L, uint32_t &glow) {
        if (!(L < 1.0))
            return false;
        const uint32_t M = uint32_t((1.0 - L) * (1.0 - L) * 255);
        glow = 0xff000000u | M * 0x010101u;
        return true;
    });
}

// A premultiplied grey whose alpha follows the profile of "type" up to the rim: 0
// grows with the distance, 1 is a thin bright rim, 2 a ring at 0.9 of the radius.
// An unknown type copies the source.
void kernelHalos(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int type = band.value(QStringLiteral("type")).toInt();
    screenCircle(req, band, runner, [type](double d, uint32_t &halo) {
        if (!(d <= 1.0) || type < 0 || type > 2)
            return false;
        double t = d;
        if (type == 1) {
            const double s = (d * d) * (d * d);
            t = s * s * s;
        } else if (type == 2) {
            const double q = std::max(0.0, std::fabs(d - 0.8999999761581421) / (-0.10000000149011612) + 1);
            t = (q * q) * (q * q);
        }
        const uint32_t a = uint32_t(int(t * 255) & 0xff);
        halo = a << 24 | a * 0x010101u;
        return true;
    });
}

} // namespace

LV_FILTER_KERNEL("GlowBall", kernelGlowBall, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("center_x"), 0, -kMaxCoordinate, kMaxCoordinate)
        .addInt(QStringLiteral("center_y"), 0, -kMaxCoordinate, kMaxCoordinate)
        .addInt(QStringLiteral("size"), 100, 0, kMaxSize)
        .addInt(QStringLiteral("opacity"), 100, 0, 100));

LV_FILTER_KERNEL("Halos", kernelHalos, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("center_x"), 0, -kMaxCoordinate, kMaxCoordinate)
        .addInt(QStringLiteral("center_y"), 0, -kMaxCoordinate, kMaxCoordinate)
        .addInt(QStringLiteral("size"), 100, 0, kMaxSize)
        .addInt(QStringLiteral("opacity"), 100, 0, 100)
        .addInt(QStringLiteral("type"), 0, -100, 100));
