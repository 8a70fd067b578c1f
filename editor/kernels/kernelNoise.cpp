#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelBoxMuller.h"
#include "KernelRandom.h"
#include "KernelSimd.h"

#include <algorithm>
#include <climits>

// Noise added to the colours: "type" 0 uniform, 1 Gaussian (Box-Muller, part of
// it growing with the square root of the channel: KernelBoxMuller), 2 and 3 impulse (channels set
// to 0 or 255 with a small probability each); with "mono" one draw serves the
// three colours of a pixel, otherwise red, green and blue draw in turn. Colours
// stay within 0 .. alpha; alpha is kept. Other types write nothing.

namespace {

enum NoiseType { NoiseUniform = 0, NoiseGaussian = 1, NoiseImpulse = 2, NoiseImpulseFine = 3 };

struct NoiseDraw
{
    int type = NoiseUniform;
    float f = 0.0f; // amount / 4
    float p = 0.0f; // impulse probability of each side

    // The most samples drawSamples takes at once: three for each pixel of a
    // stretch of a row.
    static constexpr int kPixels = 64;
    static constexpr int kSamples = 3 * kPixels;

    // The channel c moved by the noise of one draw.
    struct Sample
    {
        float a = 0.0f; // uniform: the shift
        float u = 0.0f; // impulse: the draw
    };

    // The samples of n draws from "from", in the order they are drawn (the
    // uniform and impulse types).
    LV_KERNEL_INLINE void drawSamples(KernelRandom::RowDraws &from, Sample *s, int n) const
    {
        switch (type) {
        case NoiseUniform:
            for (int i = 0; i < n; ++i)
                s[i].a = f * 3.984375f * (from.unit() - 0.5f);
            break;
        default:
            for (int i = 0; i < n; ++i)
                s[i].u = from.unit();
            break;
        }
    }

    LV_KERNEL_INLINE int apply(int c, const Sample &s, int alpha) const
    {
        int v = c;
        switch (type) {
        case NoiseUniform:
            // The shift is truncated, not the sum: a move below zero would
            // otherwise reach one level further than one above it.
            v = c + int(s.a);
            break;
        default:
            v = s.u < p ? 0 : s.u >= 1.0f - p ? 255 : c;
            break;
        }
        return qBound(0, v, alpha);
    }
};

// Row y, its draws as KernelRandom::seedRow and draw() give them.
LV_KERNEL_CLONES void noiseRow(const NoiseDraw &noise, bool mono, const QVariant &seed, int y, const uint32_t *src,
                               uint32_t *dst, int width)
{
    KernelRandom::RowDraws from(seed, y);
    const int perPixel = mono ? 1 : 3;
    if (noise.type == NoiseGaussian) {
        float u[2 * NoiseDraw::kSamples];
        for (int x0 = 0; x0 < width; x0 += NoiseDraw::kPixels) {
            const int n = std::min(NoiseDraw::kPixels, width - x0);
            from.units(u, 2 * n * perPixel);
            KernelBoxMuller::movePixels(u, src + x0, dst + x0, n, mono, noise.f);
        }
        from.finish();
        return;
    }
    NoiseDraw::Sample samples[NoiseDraw::kSamples];
    for (int x0 = 0; x0 < width; x0 += NoiseDraw::kPixels) {
        const int n = std::min(NoiseDraw::kPixels, width - x0);
        noise.drawSamples(from, samples, n * perPixel);
        for (int i = 0; i < n; ++i) {
            const uint32_t p = src[x0 + i];
            const int a = KernelBand::alphaOf(p);
            const NoiseDraw::Sample *s = samples + i * perPixel;
            const NoiseDraw::Sample &red = s[0], &green = s[mono ? 0 : 1], &blue = s[mono ? 0 : 2];
            dst[x0 + i] = uint32_t(a) << 24 | uint32_t(noise.apply(KernelBand::redOf(p), red, a)) << 16
                          | uint32_t(noise.apply(KernelBand::greenOf(p), green, a)) << 8
                          | uint32_t(noise.apply(KernelBand::blueOf(p), blue, a));
        }
    }
    from.finish();
}

void kernelNoise(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    NoiseDraw noise;
    noise.type = band.value(QStringLiteral("type")).toInt();
    noise.f = float(band.value(QStringLiteral("amount")).toInt() * 0.25);
    if (noise.type == NoiseImpulse)
        noise.p = noise.f * 0.005f * 0.5f;
    else if (noise.type == NoiseImpulseFine)
        noise.p = noise.f * 0.0390625f * 0.1f * 0.5f;
    else if (noise.type != NoiseUniform && noise.type != NoiseGaussian)
        return;
    const bool mono = band.value(QStringLiteral("mono")).toBool();
    const QVariant seed = band.value(QStringLiteral("seed"));
    for (int y = rows.first; y < rows.last; ++y) {
        noiseRow(noise, mono, seed, y, im.srcRow(y), im.dstRow(y), im.width);
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("Noise", kernelNoise, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .setRandom(true)
        .addInt(QStringLiteral("amount"), 50, 0, 100000)
        .addInt(QStringLiteral("type"), 0, -1000000, 1000000)
        .addBool(QStringLiteral("mono"), false)
        .addInt(QStringLiteral("seed"), 0, 0, INT_MAX));
