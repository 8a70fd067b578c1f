#include "kernelLensDistortion.h"

#include "FilterKernelRegistry.h"
#include "ImageMath.h"
#include "KernelBand.h"

#include <cmath>

// Lens distortion with an arctangent profile: a destination pixel at the relative
// radius rn (0 at the centre, 1 at the corners) samples the source at its offset
// from the centre times atan(f) / f, with f = rn·k for barrel (k < 0) and
// (1 - rn)·k / 2 + 1 for pincushion (k >= 0). "Distortion" moves all channels,
// "ColorAberration" only blue (red-cyan fringes) or green and blue (blue-yellow).

namespace {

inline double lensProfileScale(double f)
{
    return f == 0.0 ? 1.0 : std::atan(f) / f;
}

inline double lensProfile(double rn, double k, bool barrel)
{
    return lensProfileScale(barrel ? rn * k : (1.0 - rn) * k * 0.5 + 1.0);
}

// The source position of the destination offset (dx, dy), or false when it lies
// beyond the radius R or outside the source.
struct LensMapping
{
    double cx = 0, cy = 0, R = 0, zoomX = 1, zoomY = 1, k = 0;
    bool barrel = false;
    int W = 0, H = 0;

    bool map(double dx, double dy, float &sx, float &sy) const
    {
        const double r = std::sqrt(dx * dx + dy * dy);
        if (r > R)
            return false;
        const double a = lensProfile(R > 0.0 ? r / R : 0.0, k, barrel);
        const double x = cx + dx * a * zoomX;
        const double y = cy + dy * a * zoomY;
        // The zoom puts the corners on the source's corners up to rounding, which
        // must not push them out.
        constexpr double slack = 1e-9;
        if (!(x >= -slack && x <= W - 1 + slack && y >= -slack && y <= H - 1 + slack))
            return false;
        sx = float(qBound(0.0, x, double(W - 1)));
        sy = float(qBound(0.0, y, double(H - 1)));
        return true;
    }
};

void kernelDistortion(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int amount = band.value(QStringLiteral("amount")).toInt();
    const bool crop = band.value(QStringLiteral("crop")).toBool();
    double multiply = band.value(QStringLiteral("multiply")).toDouble();
    if (multiply == 0.0)
        multiply = 1.0;
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    LensMapping m;
    m.W = im.width;
    m.H = im.height;
    m.k = multiply * double(float(amount) / 100.0f) * 4.0;
    m.barrel = m.k < 0.0;
    distortionZoomFactors(m.W, m.H, m.zoomX, m.zoomY, crop, m.k);
    m.cx = m.W / 2.0;
    m.cy = m.H / 2.0;
    m.R = std::sqrt(m.cx * m.cx + m.cy * m.cy);
    for (int y = rows.first; y < rows.last; ++y) {
        uint32_t *dst = im.dstRow(y);
        for (int x = 0; x < m.W; ++x) {
            float sx, sy;
            if (!m.map(x - m.cx, y - m.cy, sx, sy))
                continue;
            dst[x] = KernelBand::clampedPixel(
                ImageMath::bicubicInterpolate(im.src, m.W, m.H, sx, sy, ImageMath::OverflowNone, 0));
        }
        runner->stepProgress();
    }
}

void kernelColorAberration(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int redCyan = band.value(QStringLiteral("redcyan")).toInt();
    const int blueYellow = band.value(QStringLiteral("blueyellow")).toInt();
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im) || (redCyan == 0 && blueYellow == 0))
        return;
    // One fringe per request; red-cyan when both are asked.
    const bool greenToo = redCyan == 0;
    LensMapping m;
    m.W = im.width;
    m.H = im.height;
    m.k = (redCyan != 0 ? redCyan : blueYellow) / 400.0;
    m.barrel = false;
    distortionZoomFactors(m.W, m.H, m.zoomX, m.zoomY, true, m.k < 0.0 ? m.k + 1.0 : m.k);
    const int cx = m.W / 2, cy = m.H / 2;
    m.cx = cx;
    m.cy = cy;
    m.R = std::sqrt(double(cx) * cx + double(cy) * cy);
    for (int y = rows.first; y < rows.last; ++y) {
        const uint32_t *src = im.srcRow(y);
        uint32_t *dst = im.dstRow(y);
        for (int x = 0; x < m.W; ++x) {
            const uint32_t p = src[x];
            float sx, sy;
            if (!m.map(x - cx, y - cy, sx, sy)) {
                dst[x] = p;
                continue;
            }
            const uint32_t s = ImageMath::bicubicInterpolate(im.src, m.W, m.H, sx, sy, ImageMath::OverflowNone, 0);
            dst[x] = KernelBand::clampedArgb(KernelBand::alphaOf(p), KernelBand::redOf(p),
                                             greenToo ? KernelBand::greenOf(s) : KernelBand::greenOf(p),
                                             KernelBand::blueOf(s));
        }
        runner->stepProgress();
    }
}

} // namespace

void distortionZoomFactors(int width, int height, double &zoomX, double &zoomY, bool crop, double k)
{
    const int e = width / 2, g = height / 2;
    const double l = std::sqrt(double(e) * e + double(g) * g);
    const bool barrel = k <= 0.0;
    if ((k < 0.0 && !crop) || (k > 0.0 && crop)) {
        const double a = lensProfile(l > 0.0 ? std::sqrt(double(e) * e + double(g) * g) / l : 0.0, k, barrel);
        zoomX = width / (width - 2.0 * (e - e * a));
        zoomY = height / (height - 2.0 * (g - g * a));
    } else {
        const double ax = lensProfile(l > 0.0 ? e / l : 0.0, k, barrel);
        const double ay = lensProfile(l > 0.0 ? g / l : 0.0, k, barrel);
        zoomX = width / (width - 2.0 * (e - e * ax - 1.0));
        zoomY = height / (height - 2.0 * (g - g * ay - 1.0));
    }
}

LV_FILTER_KERNEL("Distortion", kernelDistortion, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("amount"), 0, -100, 100)
        .addBool(QStringLiteral("crop"), false)
        .addReal(QStringLiteral("multiply"), 1.0, -10.0, 10.0));

LV_FILTER_KERNEL("ColorAberration", kernelColorAberration, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("redcyan"), 0, -100, 100)
        .addInt(QStringLiteral("blueyellow"), 0, -100, 100));
