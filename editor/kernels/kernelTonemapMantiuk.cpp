/*
 * Runs the per-pixel arithmetic of three tone mapping operators on float planes whose pointers,
 * width and numbers arrive in the band's map. A kernel fetches its buffers, obtains its row range,
 * returns if a buffer is missing, then works row by row with qint64 offsets, so that row times
 * width cannot overflow an int. Several kernels overwrite their input, so a second run over the
 * same rows changes the result again. kernelMantiukGradient takes forward differences and
 * kernelMantiukDivergence the matching backward ones; the latter also reads the row above, so the
 * gradients must be complete across bands before it starts.
 */
#include "KernelTonemap.h"
#include "TonemapGradient.h"

#include <algorithm>
#include <climits>
#include <cmath>

// The kernels of the contrast-domain operator (colour and luminance normalised by
// the maximum, gradients of a pyramid level, their element-wise product and
// divergence), of the rod-and-cone operator (a multiplier, then the response
// curves) and of the operator with 256-entry tone curves (a safe log luminance,
// then the curve on every channel). Bands count rows of "width" floats (of
// "width" gradient elements for the gradient arrays, of the level for
// "MantiukGradient").

namespace KernelTonemap {

namespace {

// Each of the three planes' element at through a 256-entry table by the value's
// rounded level.
inline void maiThroughTable(float *const planes[3], qint64 at, const float *table)
{
    // The level is replaced by its table value in place, so a second pass would look up the result
    // as if it were a level.
    for (int c = 0; c < 3; ++c)
        planes[c][at] = table[roundedTableIndex(planes[c][at])];
}

} // namespace

// On entry gray holds linear luminance and on return its base-10 logarithm, while the colours
// become ratios to the linear value.
void kernelMantiukNormalizeRGBL(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    float *planes[3] = {buffer<float>(band, "red"), buffer<float>(band, "green"), buffer<float>(band, "blue")};
    float *gray = buffer<float>(band, "gray");
    // The floor keeps zero out of the division and the logarithm. With a maximum of 1000 it is
    // 0.0001: a black pixel gets the ratios 1, 1, 1 and a gray of -4.
    const float floor = band.value(QStringLiteral("maxlum")).toFloat() * 1e-7f;
    const Units u = planeRows(req, band, runner, width);
    if (!planes[0] || !planes[1] || !planes[2] || !gray)
        return;
    eachUnit(runner, u, true, [&](int y) {
        const qint64 at = qint64(y) * width;
        for (int x = 0; x < width; ++x) {
            const float l = std::max(gray[at + x], floor);
            const float reciprocal = 1.0f / l;
            for (float *plane : planes)
                plane[at + x] = std::max(plane[at + x], floor) * reciprocal;
            gray[at + x] = log10f(l);
        }
    });
}

// Writes forward differences, with 0 where there is no next column or row. A band's last row reads
// the source row after it, which may belong to another band, so the source must stay unchanged
// while bands run.
void kernelMantiukGradient(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const float *src = buffer<float>(band, "src");
    const TonemapGradientView *view = buffer<const TonemapGradientView>(band, "gradient");
    const Units u = indexUnits(req, band, runner);
    // The level lies within the declared source plane; the gradient arrays hold
    // two floats per source pixel, as declared.
    if (!src || !view || !view->elements || view->width <= 0 || view->height <= 0 || view->width > INT_MAX
        || view->height > planeElements(req) / view->width || u.first < 0 || u.first >= u.last
        || u.last > view->height)
        return;
    // The size test above divides the element count by the width instead of multiplying the sides,
    // so large sides cannot overflow it.
    const int width = int(view->width);
    const int height = int(view->height);
    XYGradient *g = view->elements;
    eachUnit(runner, u, true, [&](int y) {
        const qint64 at = qint64(y) * width;
        const bool lastRow = y == height - 1;
        for (int x = 0; x < width; ++x) {
            const float v = src[at + x];
            // A source row of 1, 4, 6 gives the x gradients 3, 2, 0.
            g[at + x].x = x + 1 < width ? src[at + x + 1] - v : 0.0f;
            g[at + x].y = lastRow ? 0.0f : src[at + width + x] - v;
        }
    });
}

// Scales dst by src in place, x and y separately. A cancel is noticed after a finished row, which
// leaves the rows before it multiplied and the later ones as they were.
void kernelMantiukMultiply(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    XYGradient *dst = buffer<XYGradient>(band, "dst");
    const XYGradient *src = buffer<const XYGradient>(band, "src");
    const Units u = indexUnits(req, band, runner);
    if (!dst || !src || !rowsFit(req, u, width))
        return;
    // No progress: the operator counts these requests as a whole.
    for (int y = u.first; y < u.last; ++y) {
        const qint64 at = qint64(y) * width;
        for (int x = 0; x < width; ++x) {
            dst[at + x].x = src[at + x].x * dst[at + x].x;
            dst[at + x].y = src[at + x].y * dst[at + x].y;
        }
        if (runner->isCanceled())
            return;
    }
}

// Adds the divergence to what div already holds, so the caller decides the starting values. The
// first row of a band reads gradients of the row above it; they are not written here, so bands may
// run in any order.
void kernelMantiukDivergence(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    const XYGradient *g = buffer<const XYGradient>(band, "gradient");
    float *div = buffer<float>(band, "div");
    const Units u = indexUnits(req, band, runner);
    if (!g || !div || !rowsFit(req, u, width))
        return;
    for (int y = u.first; y < u.last; ++y) {
        const qint64 at = qint64(y) * width;
        for (int x = 0; x < width; ++x) {
            const qint64 i = at + x;
            // Before the first column the gradient counts as 0. The x gradients 3, 2, 0 give 3,
            // -1, -2, which sum to 0 because the forward difference ends in 0.
            const float dx = x > 0 ? g[i].x - g[i - 1].x : g[i].x;
            const float dy = y > 0 ? g[i].y - g[i - width].y : g[i].y;
            div[i] = (dx + dy) + div[i];
        }
        if (runner->isCanceled())
            return;
    }
}

// Computes rod and cone responses from the luminance, maps their sum to a display luminance L and
// rebuilds the colours from their ratios to the old luminance.
void kernelPattanaikTonemap(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    float *planes[3] = {buffer<float>(band, "red"), buffer<float>(band, "green"), buffer<float>(band, "blue")};
    const float *gray = buffer<float>(band, "gray");
    auto number = [&band](const char *key) { return band.value(QString::fromLatin1(key)).toFloat(); };
    const float sigmaRod = number("sigma_rod"), sigmaCone = number("sigma_cone");
    const float dispX = number("disp_x"), dispY = number("disp_y"), dispZ = number("disp_z");
    const float brod = number("brod"), bcone = number("bcone"), sd = number("s_d"), dsbydw = number("dsbydw");
    const Units u = planeRows(req, band, runner, width);
    if (!planes[0] || !planes[1] || !planes[2] || !gray)
        return;
    // The powers of both sigmas and the factor k are the same for every pixel, so they are taken
    // once, outside the row loop.
    const float sr = powf(sigmaRod, 0.73f);
    const float sc = powf(sigmaCone, 0.73f);
    const float k = 0.73f * sc * bcone;
    if (u.first >= u.last)
        return;
    // Heavy rows: taken over from bands still busy as the threads come free.
    eachSharedUnit(req, band, runner, planeRowLimit(req, width), 4, true, [&](int y) {
        // A row may come from another band's range, so this body relies on y and the shared
        // constants, not on u.
        const qint64 at = qint64(y) * width;
        for (int x = 0; x < width; ++x) {
            const float Y = gray[at + x];
            // Without luminance there is no colour ratio: the pixel is black.
            if (Y == 0.0f) {
                for (float *plane : planes)
                    plane[at + x] = 0.0f;
                continue;
            }
            const float q = powf(Y, 0.73f);
            const float rod = brod * q / (q + sr);
            const float cone = bcone * q / (q + sc);
            const float A = rod + cone;
            // With a positive response the two weights sum to 1, so a neutral pixel, whose ratios
            // are 1, comes out as exactly L in all channels. The test avoids dividing by a zero
            // response.
            const float wr = A > 0.0f ? rod / A : rod;
            const float wc = A > 0.0f ? cone / A : cone;
            const float qs = q + sc;
            // The exponent is the slope of the cone response against the natural logarithm of Y,
            // divided by sd. It falls towards 0 as q moves far from sc on either side, which
            // flattens the colour ratios.
            const float n = q * k / (qs * qs) / sd;
            float v = (A - dispX) * dispY + dispZ;
            // Below 1 held at 0 or above; 1 and beyond (and NaN) just below 1.
            v = v < 1.0f ? std::max(v, 0.0f) : 0.99999988f;
            // Inverts a response of the form q / (q + 1): 1.369863 is 1 / 0.73. A v of 0.5 gives
            // dsbydw itself, and the cap just below 1 keeps the divisor above 0.
            const float L = powf(v / (1.0f - v), 1.369863f) * dsbydw;
            for (float *plane : planes) {
                // The rod share is added without colour, so the larger wr is, the closer the three
                // channels move together.
                const float ratio = plane[at + x] / Y;
                plane[at + x] = (powf(ratio, n) * wc + wr) * L;
            }
        }
    });
}

// Scales the colours in place without limiting them, so values may leave the range they came in
// with.
void kernelTonemapMultiply(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    float *planes[3] = {buffer<float>(band, "red"), buffer<float>(band, "green"), buffer<float>(band, "blue")};
    const float multiplier = band.value(QStringLiteral("multiplier")).toFloat();
    const Units u = planeRows(req, band, runner, width);
    if (!planes[0] || !planes[1] || !planes[2])
        return;
    eachUnit(runner, u, true, [&](int y) {
        const qint64 at = qint64(y) * width;
        for (float *plane : planes)
            for (int x = 0; x < width; ++x)
                plane[at + x] *= multiplier;
    });
}

// Takes the logarithm from the table rather than computing it, so the result has no more distinct
// values than the table has entries.
void kernelMaiLogLuminance(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    const float *src = buffer<float>(band, "src");
    float *dst = buffer<float>(band, "dst");
    const float *safelog = buffer<float>(band, "safelog");
    const Units u = planeRows(req, band, runner, width);
    if (!src || !dst || !safelog)
        return;
    eachUnit(runner, u, true, [&](int y) {
        const qint64 at = qint64(y) * width;
        for (int x = 0; x < width; ++x)
            dst[at + x] = safelog[roundedTableIndex(src[at + x])];
    });
}

// The curve is read under the key "safelog" here too. One table serves all three channels, so a
// pixel with equal channels keeps them equal.
void kernelMaiTonemap(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    float *const planes[3] = {buffer<float>(band, "red"), buffer<float>(band, "green"), buffer<float>(band, "blue")};
    const float *safelog = buffer<float>(band, "safelog");
    const Units u = planeRows(req, band, runner, width);
    if (!planes[0] || !planes[1] || !planes[2] || !safelog)
        return;
    eachUnit(runner, u, true, [&](int y) {
        const qint64 at = qint64(y) * width;
        for (int x = 0; x < width; ++x)
            maiThroughTable(planes, at + x, safelog);
    });
}

} // namespace KernelTonemap
