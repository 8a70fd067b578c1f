#include "FilterKernelRegistry.h"
#include "KernelBand.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The channel-wise largest of two pixels (each byte on its own).
inline uint32_t crayonMaxBytes(uint32_t a, uint32_t b)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= qMax(a & (255u << shift), b & (255u << shift));
    return out;
}

inline int crayonByte(float v)
{
    return qBound(0, int(std::floor(v * 255.0f + 0.5f)), 255);
}

// Crayon: every colour is divided by the largest of its channel over the 5 x 5
// neighbourhood (within the image), dark areas falling back to the plain colour;
// the chroma of the result keeps, the luma is raised to the power amount / 50 in
// whole steps, through the NTSC YIQ space. Colours stay within the alpha.
void kernelCrayon(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const float power = float(band.value(QStringLiteral("amount")).toInt() / 50);
    const int W = im.width;
    std::vector<uint32_t> column(static_cast<size_t>(W)), window(static_cast<size_t>(W));
    for (int y = rows.first; y < rows.last; ++y) {
        // Largest channels down each column of the five rows, then across five
        // columns.
        const int top = qMax(y - 2, 0);
        const int bottom = qMin(y + 2, im.height - 1);
        std::memcpy(column.data(), im.srcRow(top), size_t(W) * 4);
        for (int yy = top + 1; yy <= bottom; ++yy) {
            const uint32_t *row = im.srcRow(yy);
            for (int x = 0; x < W; ++x)
                column[size_t(x)] = crayonMaxBytes(column[size_t(x)], row[x]);
        }
        for (int x = 0; x < W; ++x) {
            uint32_t m = 0;
            for (int xx = qMax(x - 2, 0); xx <= qMin(x + 2, W - 1); ++xx)
                m = crayonMaxBytes(m, column[size_t(xx)]);
            window[size_t(x)] = m;
        }
        const uint32_t *src = im.srcRow(y);
        uint32_t *dst = im.dstRow(y);
        for (int x = 0; x < W; ++x) {
            const uint32_t p = src[x];
            const uint32_t m = window[size_t(x)];
            const int R = KernelBand::redOf(p), G = KernelBand::greenOf(p), B = KernelBand::blueOf(p);
            const int mR = KernelBand::redOf(m), mG = KernelBand::greenOf(m), mB = KernelBand::blueOf(m);
            const float r = mR ? float(R) / float(mR) : 0.0f;
            const float g = mG ? float(G) / float(mG) : 0.0f;
            const float b = mB ? float(B) / float(mB) : 0.0f;
            const float luma = 0.299f * r + 0.587f * g + 0.114f * b;
            const float D = qMin(luma, 0.223529f) / 0.223529f;
            const float r2 = r * (1.0f - D) + (float(R) / 255.0f) * D;
            const float g2 = g * (1.0f - D) + (float(G) / 255.0f) * D;
            const float b2 = b * (1.0f - D) + (float(B) / 255.0f) * D;
            const float I = 0.596f * r2 - 0.275f * g2 - 0.321f * b2;
            const float Q = 0.212f * r2 - 0.523f * g2 + 0.311f * b2;
            const float Y = qBound(0.0f, std::pow(luma, power), 1.0f);
            dst[x] = KernelBand::clampedArgb(KernelBand::alphaOf(p), crayonByte(Y + 0.956f * I + 0.621f * Q),
                                             crayonByte(Y - 0.272f * I - 0.647f * Q),
                                             crayonByte(Y - 1.106f * I + 1.703f * Q));
        }
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("Crayon", kernelCrayon, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("amount"), 50, 0, 100));
