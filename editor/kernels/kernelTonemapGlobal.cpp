/*
 * Maps luminance through curves that treat each element alike wherever it lies, then carries the
 * change over to colour. The logarithmic curve goes from gray to level in one kernel. The
 * photographic one works on level in steps: kernelReinhardLogavg fills it from gray, then scaling
 * and curve rewrite it in place, so each must run once and in that order. Sums and maxima are
 * collected per band and joined in merge.
 */
#include "KernelTonemap.h"

#include <algorithm>
#include <cmath>

// The kernels of the global operators: the adaptive logarithmic curve, the
// photographic operator's log average, key scaling and curve with a white point,
// and the steps they share (the maximum of a plane, the colour planes rescaled by
// new over old luminance). Every kernel takes bands of rows of "width" floats.

namespace KernelTonemap {

void kernelDragoLevel(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    const float *gray = buffer<float>(band, "gray");
    float *level = buffer<float>(band, "level");
    const float avlum = band.value(QStringLiteral("avlum")).toFloat();
    const float biasp = band.value(QStringLiteral("biasp")).toFloat();
    const float divider = band.value(QStringLiteral("divider")).toFloat();
    const float logmaxlum = band.value(QStringLiteral("logmaxlum")).toFloat();
    const Units u = planeRows(req, band, runner, width);
    if (!gray || !level)
        return;
    // A black picture (log average 0) maps to 0 everywhere.
    const bool black = avlum == 0.0f;
    // Zero elements skip the formula, since logf(0) is minus infinity; the black flag also
    // prevents the division by avlum.
    eachUnit(runner, u, true, [&](int y) {
        const qint64 at = qint64(y) * width;
        for (int x = 0; x < width; ++x) {
            const float v = gray[at + x];
            if (black || v == 0.0f) {
                level[at + x] = 0.0f;
                continue;
            }
            const float Lw = v / avlum;
            // The exponential of a scaled log is a power: Lw over the maximum, raised to biasp. At
            // the maximum it is 1 and the inner log is log(10); for a positive biasp it falls
            // towards log(2) in the darkest parts.
            const float denominator = logf(expf((logf(Lw) - logmaxlum) * biasp) * 8.0f + 2.0f) * divider;
            level[at + x] = logf(Lw + 1.0f) / denominator;
        }
    });
}

void kernelTonemapScale(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    // An old luminance of 0 gives factor 0 rather than a division by zero; otherwise old 0.25 and
    // new 0.5 give 2.
    scaleByLuminance(req, band, runner, false, [](float g, float l) { return g != 0.0f ? l / g : 0.0f; });
}

void kernelReinhardLogavg(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    const float *gray = buffer<float>(band, "gray");
    float *level = buffer<float>(band, "level");
    float *sum = buffer<float>(band, "sum");
    const float *logbuf = buffer<float>(band, "logbuf");
    const Units u = planeRows(req, band, runner, width);
    if (!gray || !level || !sum || !logbuf || u.first >= u.last)
        return;
    // The logs come from a table instead of logf. The band's part is added to sum, which therefore
    // needs its starting value before the first band; gray stays unchanged.
    float bandSum = 0.0f;
    eachUnit(runner, u, false, [&](int y) {
        const qint64 at = qint64(y) * width;
        for (int x = 0; x < width; ++x) {
            const float v = gray[at + x];
            level[at + x] = v;
            bandSum += logbuf[tableIndex(v)];
        }
    });
    merge(runner, [&] { *sum += bandSum; });
}

void kernelReinhardScalemid(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    float *level = buffer<float>(band, "level");
    // Folded into one factor ahead of the loop: scalefactor 2 and key 0.18 multiply each element
    // by 0.36.
    const float f = band.value(QStringLiteral("scalefactor")).toFloat() * band.value(QStringLiteral("key")).toFloat();
    const Units u = planeRows(req, band, runner, width);
    if (!level)
        return;
    eachUnit(runner, u, false, [&](int y) {
        float *row = level + qint64(y) * width;
        for (int x = 0; x < width; ++x)
            row[x] *= f;
    });
}

void kernelTonemapMaxvalue(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    const float *level = buffer<float>(band, "level");
    float *maxval = buffer<float>(band, "maxval");
    const Units u = planeRows(req, band, runner, width);
    if (!level || !maxval || u.first >= u.last)
        return;
    // Seeding with the band's first element instead of 0 gives the right maximum for a plane of
    // negative values too. An empty band has no such element, hence the return above.
    float hi = level[qint64(u.first) * width];
    eachUnit(runner, u, false, [&](int y) {
        const float *row = level + qint64(y) * width;
        for (int x = 0; x < width; ++x)
            hi = std::max(hi, row[x]);
    });
    // std::max keeps its first argument when a comparison with NaN fails. NaNs later in the band
    // are thus passed over, and a band seeded with one leaves maxval as it was.
    merge(runner, [&] { *maxval = std::max(*maxval, hi); });
}

void kernelReinhardTonemap(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    // The width may come as a number of any kind: read as float, truncated.
    const float widthValue = band.value(QStringLiteral("width")).toFloat();
    // NaN, zero, negative and huge values all become 0, since converting a float beyond the range
    // of int is undefined; 1920.7 becomes 1920.
    const int width = widthValue > 0.0f && widthValue < float(1 << 30) ? int(widthValue) : 0;
    float *level = buffer<float>(band, "level");
    const float lmax = band.value(QStringLiteral("lmax")).toFloat();
    const Units u = planeRows(req, band, runner, width);
    if (!level)
        return;
    eachUnit(runner, u, false, [&](int y) {
        float *row = level + qint64(y) * width;
        for (int x = 0; x < width; ++x) {
            const float L = row[x];
            // The result is 1 where L * L equals lmax, so lmax acts as the square of the luminance
            // mapped to white: with lmax 4, L = 2 gives 1.5 * 2 / 3 = 1 and L = 1 gives 1.25 / 2 =
            // 0.625.
            row[x] = (L / lmax + 1.0f) * L / (L + 1.0f);
        }
    });
}

} // namespace KernelTonemap
