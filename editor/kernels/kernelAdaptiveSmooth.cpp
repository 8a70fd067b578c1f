#include "FilterKernelRegistry.h"
#include "KernelBand.h"

#include <cmath>

using namespace KernelBand;

namespace {

// The distance threshold T: 10r + 15 by default, else 25 + threshold below 50 and
// 75 + 15 (threshold - 50) from 50 up.
double adaptiveThreshold(int radius, int threshold)
{
    if (threshold == 0)
        return 10.0 * radius + 15.0;
    if (threshold < 50)
        return 25.0 + threshold;
    return 75.0 + 15.0 * (threshold - 50);
}

// The colour deviation of the 5 x 5 source pixels around (x, y) inside the image.
double localRms(const Images &im, int x, int y)
{
    double sumR = 0, sumG = 0, sumB = 0;
    int count = 0;
    const int x0 = std::max(x - 2, 0), x1 = std::min(x + 2, im.width - 1);
    const int y0 = std::max(y - 2, 0), y1 = std::min(y + 2, im.height - 1);
    for (int j = y0; j <= y1; ++j) {
        for (int i = x0; i <= x1; ++i) {
            const uint32_t p = im.srcRow(j)[i];
            sumR += redOf(p);
            sumG += greenOf(p);
            sumB += blueOf(p);
            ++count;
        }
    }
    const double mR = sumR / count, mG = sumG / count, mB = sumB / count;
    double dev = 0;
    for (int j = y0; j <= y1; ++j) {
        for (int i = x0; i <= x1; ++i) {
            const uint32_t p = im.srcRow(j)[i];
            const double dR = redOf(p) - mR, dG = greenOf(p) - mG, dB = blueOf(p) - mB;
            dev += dR * dR + dG * dG + dB * dB;
        }
    }
    return std::sqrt(dev / (3.0 * count));
}

// The destination holds a smoothed copy of the source; where a pixel moved
// further than the threshold from the source it is pulled back toward it, by
// 1 - T / D^2, or with "useRms" by the local colour deviation / 10 (at most 1).
void kernelAdaptiveSmooth(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    Rows rows;
    Images im;
    if (!rowsOfImages(req, band, runner, rows, im))
        return;
    const double T = adaptiveThreshold(
        band.value(QStringLiteral("radius")).toInt(), band.value(QStringLiteral("threshold")).toInt());
    const bool useRms = band.value(QStringLiteral("useRms")).toBool();
    for (int y = rows.first; y < rows.last; ++y) {
        const uint32_t *src = im.srcRow(y);
        uint32_t *dst = im.dstRow(y);
        for (int x = 0; x < im.width; ++x) {
            const uint32_t s = src[x];
            const uint32_t d = dst[x];
            const int dR = redOf(s) - redOf(d), dG = greenOf(s) - greenOf(d), dB = blueOf(s) - blueOf(d);
            const int D2 = dR * dR + dG * dG + dB * dB;
            if (D2 <= T)
                continue;
            double f = 1.0 - T / D2;
            if (useRms) {
                const double rms = localRms(im, x, y);
                f = rms <= 10.0 ? rms / 10.0 : 1.0;
            }
            auto back = [f](int sc, int dc) { return int(std::trunc((sc - dc) * f + dc)); };
            dst[x] = clampedArgb(alphaOf(d), back(redOf(s), redOf(d)), back(greenOf(s), greenOf(d)),
                back(blueOf(s), blueOf(d)));
        }
        runner->stepProgress();
    }
}

} // namespace

// T stays at 0 or above, so the factor lies in 0..1 and results between the two
// pixels.
LV_FILTER_KERNEL("AdaptiveSmooth", kernelAdaptiveSmooth, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("radius"), 0, 0, 100000)
        .addInt(QStringLiteral("threshold"), 0, -25, 100000)
        .addBool(QStringLiteral("useRms"), false));
