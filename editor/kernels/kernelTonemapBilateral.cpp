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

// The colour weight at alpha (the distance times the lookup scale, held within
// the table; an undefined one reads the end), interpolated.
LV_KERNEL_INLINE float bilateralColourWeight(const float *lut, float alpha, float last)
{
    alpha = alpha < last ? alpha : last;
    const int idx = int(alpha);
    alpha -= float(idx);
    return lut[idx] + alpha * (lut[idx + 1] - lut[idx]);
}

// One block of a one-channel row: the taps in order, four at a time, their
// weighted values and weights added to each pixel's sums one after the other,
// so that every pixel's sums run over the taps in their order.
LV_KERNEL_CLONES void bilateralGrayBlock(const TonemapBilateralBody &b, const float *centre, float *out, int count)
{
    float sum[kBilateralBlock], wsum[kBilateralBlock];
    std::fill(sum, sum + count, 0.0f);
    std::fill(wsum, wsum + count, 0.0f);
    const float scale = b.lookupScale;
    const float last = float(b.colourEntries - 2);
    const float *lut = b.colourWeights;
    int k = 0;
    for (; k + 4 <= b.taps; k += 4) {
        const float *t0 = centre + b.tapOffsets[k], *t1 = centre + b.tapOffsets[k + 1];
        const float *t2 = centre + b.tapOffsets[k + 2], *t3 = centre + b.tapOffsets[k + 3];
        const float s0 = b.spatialWeights[k], s1 = b.spatialWeights[k + 1];
        const float s2 = b.spatialWeights[k + 2], s3 = b.spatialWeights[k + 3];
        for (int j = 0; j < count; ++j) {
            const float c = centre[j];
            const float v0 = t0[j], v1 = t1[j], v2 = t2[j], v3 = t3[j];
            const float w0 = s0 * bilateralColourWeight(lut, std::fabs(v0 - c) * scale, last);
            const float w1 = s1 * bilateralColourWeight(lut, std::fabs(v1 - c) * scale, last);
            const float w2 = s2 * bilateralColourWeight(lut, std::fabs(v2 - c) * scale, last);
            const float w3 = s3 * bilateralColourWeight(lut, std::fabs(v3 - c) * scale, last);
            sum[j] = sum[j] + v0 * w0 + v1 * w1 + v2 * w2 + v3 * w3;
            wsum[j] = wsum[j] + w0 + w1 + w2 + w3;
        }
    }
    for (; k < b.taps; ++k) {
        const float *tap = centre + b.tapOffsets[k];
        const float spatial = b.spatialWeights[k];
        for (int j = 0; j < count; ++j) {
            const float val = tap[j];
            const float w = spatial * bilateralColourWeight(lut, std::fabs(val - centre[j]) * scale, last);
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
        const float alpha =
            (std::fabs(tap[0] - centre[0]) + std::fabs(tap[1] - centre[1]) + std::fabs(tap[2] - centre[2]))
            * b.lookupScale;
        const float w = b.spatialWeights[k] * bilateralColourWeight(lut, alpha, last);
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
    eachSharedUnit(req, band, runner, body->height, 4, true, [&](int y) { body->runRow(y); });
}

} // namespace KernelTonemap
