#include "KernelSimd.h"
#include "KernelTonemap.h"
#include "TonemapBilateralBody.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The bilateral filter of the bilateral-filter operator: a prepared body
// (TonemapBilateralBody.h) run over the rows of each band.

namespace {

// Pixels of a row done together: the sums of a block stay in the cache while
// the taps go by.
constexpr int kBilateralBlock = 256;

// One block of a one-channel row: for every tap in order, its weighted value
// and weight added to each pixel's sums, so that every pixel's sums run over
// the taps in their order.
LV_KERNEL_CLONES void bilateralGrayBlock(const TonemapBilateralBody &b, const float *centre, float *out, int count)
{
    float sum[kBilateralBlock], wsum[kBilateralBlock];
    std::fill(sum, sum + count, 0.0f);
    std::fill(wsum, wsum + count, 0.0f);
    const float scale = b.lookupScale;
    const float last = float(b.colourEntries - 2);
    const float *lut = b.colourWeights;
    for (int k = 0; k < b.taps; ++k) {
        const float *tap = centre + b.tapOffsets[k];
        const float spatial = b.spatialWeights[k];
        for (int j = 0; j < count; ++j) {
            const float val = tap[j];
            float alpha = std::fabs(val - centre[j]) * scale;
            alpha = alpha < last ? alpha : last;
            const int idx = int(alpha);
            alpha -= float(idx);
            const float w = spatial * (lut[idx] + alpha * (lut[idx + 1] - lut[idx]));
            sum[j] += val * w;
            wsum[j] += w;
        }
    }
    for (int j = 0; j < count; ++j)
        out[j] = sum[j] / wsum[j];
}

// One pixel of three interleaved channels.
void bilateralColourPixel(const TonemapBilateralBody &b, const float *centre, float *out)
{
    const float last = float(b.colourEntries - 2);
    const float *lut = b.colourWeights;
    float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, wsum = 0.0f;
    for (int k = 0; k < b.taps; ++k) {
        const float *tap = centre + b.tapOffsets[k];
        float alpha = (std::fabs(tap[0] - centre[0]) + std::fabs(tap[1] - centre[1]) + std::fabs(tap[2] - centre[2]))
                      * b.lookupScale;
        alpha = alpha < last ? alpha : last;
        const int idx = int(alpha);
        alpha -= float(idx);
        const float w = b.spatialWeights[k] * (lut[idx] + alpha * (lut[idx + 1] - lut[idx]));
        s0 += tap[0] * w;
        s1 += tap[1] * w;
        s2 += tap[2] * w;
        wsum += w;
    }
    wsum = 1.0f / wsum;
    out[0] = s0 * wsum;
    out[1] = s1 * wsum;
    out[2] = s2 * wsum;
}

// Whether every tap stays within radius rows and columns of its pixel, so that
// the body reads inside the padded source.
bool bilateralTapsFit(const TonemapBilateralBody &b)
{
    const qint64 reach = qint64(b.radius) * b.paddedStride + qint64(b.radius) * b.channels;
    for (int k = 0; k < b.taps; ++k)
        if (std::llabs(qint64(b.tapOffsets[k])) > reach)
            return false;
    return true;
}

} // namespace

void TonemapBilateralBody::runRow(int y) const
{
    const float *centre = padded + qint64(y + radius) * paddedStride + qint64(radius) * channels;
    float *out = destination + qint64(y) * destinationStride;
    if (channels == 1) {
        for (int x = 0; x < width; x += kBilateralBlock)
            bilateralGrayBlock(*this, centre + x, out + x, std::min(kBilateralBlock, width - x));
        return;
    }
    for (int x = 0; x < width; ++x)
        bilateralColourPixel(*this, centre + qint64(x) * channels, out + qint64(x) * channels);
}

namespace KernelTonemap {

void kernelTonemapBilateral(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const TonemapBilateralBody *body = buffer<const TonemapBilateralBody>(band, "invoker");
    const Units u = indexUnits(req, band, runner);
    if (!body || !body->isValid() || u.first < 0 || u.first >= u.last || u.last > body->height
        || !bilateralTapsFit(*body))
        return;
    eachUnit(runner, u, true, [&](int y) { body->runRow(y); });
}

} // namespace KernelTonemap
