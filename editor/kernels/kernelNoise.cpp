#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelRandom.h"

#include <climits>
#include <cmath>

// Noise added to the colours: "type" 0 uniform, 1 Gaussian (Box-Muller, part of
// it growing with the square root of the channel), 2 and 3 impulse (channels set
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

    // The channel c moved by the noise of one draw (or pair of draws).
    struct Sample
    {
        float a = 0.0f; // uniform: the shift; Gaussian: the factor of sqrt(c)
        float b = 0.0f; // Gaussian: the shift
        float u = 0.0f; // impulse: the draw
    };

    Sample draw() const
    {
        Sample s;
        switch (type) {
        case NoiseUniform:
            s.a = f * 3.984375f * (KernelRandom::unit() - 0.5f);
            break;
        case NoiseGaussian: {
            float u1 = KernelRandom::unit();
            if (u1 == 0.0f)
                u1 = 1.0f;
            const float u2 = KernelRandom::unit();
            const float rho = std::sqrt(-2.0f * std::log(u1));
            const float angle = float(2.0 * M_PI) * u2;
            s.a = f * rho * std::cos(angle) * 0.00078125f;
            s.b = f * rho * std::sin(angle) * 0.99609375f;
            break;
        }
        default:
            s.u = KernelRandom::unit();
            break;
        }
        return s;
    }

    int apply(int c, const Sample &s, int alpha) const
    {
        int v = c;
        switch (type) {
        case NoiseUniform:
            // The shift is truncated, not the sum: a move below zero would
            // otherwise reach one level further than one above it.
            v = c + int(s.a);
            break;
        case NoiseGaussian:
            v = int(double(c) + double(s.a) * std::sqrt(double(c)) + double(s.b));
            break;
        default:
            v = s.u < p ? 0 : s.u >= 1.0f - p ? 255 : c;
            break;
        }
        return qBound(0, v, alpha);
    }
};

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
        KernelRandom::seedRow(seed, y);
        const uint32_t *src = im.srcRow(y);
        uint32_t *dst = im.dstRow(y);
        for (int x = 0; x < im.width; ++x) {
            const uint32_t p = src[x];
            const int a = KernelBand::alphaOf(p);
            const NoiseDraw::Sample red = noise.draw();
            const NoiseDraw::Sample green = mono ? red : noise.draw();
            const NoiseDraw::Sample blue = mono ? red : noise.draw();
            dst[x] = uint32_t(a) << 24 | uint32_t(noise.apply(KernelBand::redOf(p), red, a)) << 16
                     | uint32_t(noise.apply(KernelBand::greenOf(p), green, a)) << 8
                     | uint32_t(noise.apply(KernelBand::blueOf(p), blue, a));
        }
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
