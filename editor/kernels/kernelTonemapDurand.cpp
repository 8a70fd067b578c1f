#include "KernelSimd.h"
#include "KernelTonemap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The kernels of the bilateral-filter operator (intensity, log intensity and
// chromaticities, base and detail recombined through the sRGB curve), the
// colour-space conversions between linear RGB and XYZ (D65), the luminance range
// and its normalisation, and the Ashikhmin operator's simple curve and colour
// rescaling. Every kernel takes bands of rows of planes "width" floats wide.

namespace KernelTonemap {

namespace {

// 3 x 3 matrices of the conversions, row by row.
constexpr float kTonemapRgbToXyz[9] = {0.4124564f, 0.3575761f, 0.1804375f, 0.2126729f, 0.7151522f,
                                       0.0721750f, 0.0193339f, 0.1191920f, 0.9503041f};
constexpr float kTonemapXyzToRgb[9] = {3.2404542f,  -1.5371385f, -0.4985314f, -0.9692660f, 1.8760108f,
                                       0.0415560f,  0.0556434f,  -0.2040259f, 1.0572252f};

// One row of a conversion; every input of an element is read before its outputs
// are written (eight elements at a time), so that an output may be an input plane.
LV_KERNEL_CLONES void tonemapMatrixRow(const float *matrix, const float *a, const float *b, const float *c, float *o1,
                                       float *o2, float *o3, int width)
{
    using KernelSimd::v8f;
    float m[9];
    std::memcpy(m, matrix, sizeof m);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        v8f p, q, r;
        std::memcpy(&p, a + x, sizeof p);
        std::memcpy(&q, b + x, sizeof q);
        std::memcpy(&r, c + x, sizeof r);
        const v8f u = m[0] * p + m[1] * q + m[2] * r;
        const v8f v = m[3] * p + m[4] * q + m[5] * r;
        const v8f w = m[6] * p + m[7] * q + m[8] * r;
        std::memcpy(o1 + x, &u, sizeof u);
        std::memcpy(o2 + x, &v, sizeof v);
        std::memcpy(o3 + x, &w, sizeof w);
    }
    for (; x < width; ++x) {
        const float p = a[x], q = b[x], r = c[x];
        const float u = m[0] * p + m[1] * q + m[2] * r;
        const float v = m[3] * p + m[4] * q + m[5] * r;
        const float w = m[6] * p + m[7] * q + m[8] * r;
        o1[x] = u;
        o2[x] = v;
        o3[x] = w;
    }
}

void tonemapMatrix(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, const float *m,
                   bool checkCancel)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    const float *in[3] = {buffer<float>(band, "in1"), buffer<float>(band, "in2"), buffer<float>(band, "in3")};
    float *out[3] = {buffer<float>(band, "out1"), buffer<float>(band, "out2"), buffer<float>(band, "out3")};
    const Units u = planeRows(req, band, runner, width);
    if (!in[0] || !in[1] || !in[2] || !out[0] || !out[1] || !out[2])
        return;
    eachUnit(runner, u, checkCancel, [&](int y) {
        const qint64 at = qint64(y) * width;
        tonemapMatrixRow(m, in[0] + at, in[1] + at, in[2] + at, out[0] + at, out[1] + at, out[2] + at, width);
    });
}

// Smallest and largest of a row into lo and hi; NaNs are passed over unless
// they seed the band.
LV_KERNEL_CLONES void tonemapMinmaxRow(const float *row, int width, float &lo, float &hi)
{
    using KernelSimd::v8f;
    // Eight lanes seeded with the extremes so far, each keeping its own; a NaN
    // seed stays in every lane, as it does in the plain loop.
    v8f l = {lo, lo, lo, lo, lo, lo, lo, lo}, h = {hi, hi, hi, hi, hi, hi, hi, hi};
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        v8f v;
        std::memcpy(&v, row + x, sizeof v);
        l = v < l ? v : l;
        h = v > h ? v : h;
    }
    float a = lo, b = hi;
    for (int i = 0; i < 8; ++i) {
        a = l[i] < a ? l[i] : a;
        b = h[i] > b ? h[i] : b;
    }
    for (; x < width; ++x) {
        const float v = row[x];
        a = v < a ? v : a;
        b = v > b ? v : b;
    }
    lo = a;
    hi = b;
}

// The sRGB transfer function of exp(e), worked out in the log domain.
inline float durandSrgbOfLog(float e)
{
    return e <= -5.7664666f ? 12.92f * expf(e) : 1.055f * expf(e * 0.41666666f) - 0.055f;
}

} // namespace

void kernelDurandIntensity(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    const float *red = buffer<float>(band, "red");
    const float *green = buffer<float>(band, "green");
    const float *blue = buffer<float>(band, "blue");
    float *dst = buffer<float>(band, "dst");
    float *minpos = buffer<float>(band, "minpos");
    const Units u = planeRows(req, band, runner, width);
    if (!red || !green || !blue || !dst || !minpos || u.first >= u.last)
        return;
    float lowest = 1e10f;
    eachUnit(runner, u, true, [&](int y) {
        const qint64 at = qint64(y) * width;
        for (int x = 0; x < width; ++x) {
            const float i = (20.0f * red[at + x] + 40.0f * green[at + x] + blue[at + x]) * 0.016393442f;
            dst[at + x] = i;
            if (i > 0.0f && i < lowest)
                lowest = i;
        }
    });
    merge(runner, [&] {
        if (lowest < *minpos)
            *minpos = lowest;
    });
}

void kernelDurandLog(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    float *dst = buffer<float>(band, "dst");
    float *red = buffer<float>(band, "red");
    float *green = buffer<float>(band, "green");
    float *blue = buffer<float>(band, "blue");
    const float minpos = band.value(QStringLiteral("minpos")).toFloat();
    const Units u = planeRows(req, band, runner, width);
    if (!dst || !red || !green || !blue)
        return;
    eachUnit(runner, u, true, [&](int y) {
        const qint64 at = qint64(y) * width;
        for (int x = 0; x < width; ++x) {
            const float i = std::max(minpos, dst[at + x]);
            red[at + x] /= i;
            green[at + x] /= i;
            blue[at + x] /= i;
            dst[at + x] = logf(i);
        }
    });
}

void kernelDurandApply(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    const float *input = buffer<float>(band, "input");
    const float *base = buffer<float>(band, "base");
    float *planes[3] = {buffer<float>(band, "red"), buffer<float>(band, "green"), buffer<float>(band, "blue")};
    const float minb = band.value(QStringLiteral("minb")).toFloat();
    const float cf = band.value(QStringLiteral("cf")).toFloat();
    const Units u = planeRows(req, band, runner, width);
    if (!input || !base || !planes[0] || !planes[1] || !planes[2])
        return;
    const float g = powf(cf, 0.82f);
    const float s = 2.48f * g / (1.48f * g + 1.0f);
    const float m = minb * cf + 4.3f;
    const float c = cf - 1.0f;
    if (u.first >= u.last)
        return;
    // Heavy rows: taken over from bands still busy as the threads come free.
    eachSharedUnit(req, band, runner, planeRowLimit(req, width), 4, true, [&](int y) {
        const qint64 at = qint64(y) * width;
        for (int x = 0; x < width; ++x) {
            const float t = base[at + x] * c + input[at + x] - m;
            for (float *plane : planes)
                plane[at + x] = durandSrgbOfLog(s * logf(plane[at + x]) + t);
        }
    });
}

void kernelTonemapRGB2XYZ(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    tonemapMatrix(req, band, runner, kTonemapRgbToXyz, false);
}

void kernelTonemapXYZ2RGB(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    tonemapMatrix(req, band, runner, kTonemapXyzToRgb, true);
}

void kernelTonemapMinmax(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    const float *gray = buffer<float>(band, "gray");
    float *minlum = buffer<float>(band, "minlum");
    float *maxlum = buffer<float>(band, "maxlum");
    const Units u = planeRows(req, band, runner, width);
    if (!gray || !minlum || !maxlum || u.first >= u.last)
        return;
    float lo = gray[qint64(u.first) * width], hi = lo;
    eachUnit(runner, u, false, [&](int y) { tonemapMinmaxRow(gray + qint64(y) * width, width, lo, hi); });
    // A band result that is not a number compares false and changes nothing.
    merge(runner, [&] {
        if (lo < *minlum)
            *minlum = lo;
        if (hi > *maxlum)
            *maxlum = hi;
    });
}

void kernelTonemapNormalizeLum(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    float *gray = buffer<float>(band, "gray");
    const float minlum = band.value(QStringLiteral("minlum")).toFloat();
    const float maxlum = band.value(QStringLiteral("maxlum")).toFloat();
    const Units u = planeRows(req, band, runner, width);
    // A flat range (or none) leaves the plane as it is.
    const float range = maxlum - minlum;
    if (!gray || !(range > 0.0f))
        return;
    eachUnit(runner, u, true, [&](int y) {
        float *row = gray + qint64(y) * width;
        for (int x = 0; x < width; ++x)
            row[x] = (row[x] - minlum) / range;
    });
}

void kernelAshikhminScale(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    scaleByLuminance(req, band, runner, true,
                     [](float g, float l) { return std::max(l, 0.00001f) / std::max(g, 0.00001f); });
}

void kernelAshikhminSimple(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    const float *src = buffer<float>(band, "src");
    float *dst = buffer<float>(band, "dst");
    const float *tmbuf = buffer<float>(band, "tmbuf");
    const Units u = planeRows(req, band, runner, width);
    if (!src || !dst || !tmbuf)
        return;
    eachUnit(runner, u, true, [&](int y) {
        const qint64 at = qint64(y) * width;
        for (int x = 0; x < width; ++x)
            dst[at + x] = tmbuf[tableIndex(src[at + x])];
    });
}

} // namespace KernelTonemap
