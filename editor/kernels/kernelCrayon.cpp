#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelSimd.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The largest byte of each channel over the rows top .. bottom of a column (into
// column) and then over five columns (into window), clipped to the row's width;
// alpha bytes go along unused.
LV_KERNEL_CLONES void crayonMaxima(const KernelBand::Images &im, int top, int bottom, uint8_t *column,
                                   uint8_t *window)
{
    const int n = 4 * im.width;
    std::memcpy(column, im.srcRow(top), size_t(n));
    for (int y = top + 1; y <= bottom; ++y) {
        const auto *row = reinterpret_cast<const uint8_t *>(im.srcRow(y));
        for (int i = 0; i < n; ++i)
            column[i] = qMax(column[i], row[i]);
    }
    for (int i = 8; i < n - 8; ++i)
        window[i] = qMax(qMax(qMax(column[i - 8], column[i - 4]), qMax(column[i], column[i + 4])), column[i + 8]);
    // The two columns at each edge, where the window is cut.
    for (int x : {0, 1, im.width - 2, im.width - 1}) {
        if (x < 0 || x >= im.width || (x >= 2 && x < im.width - 2))
            continue;
        for (int c = 0; c < 4; ++c) {
            uint8_t m = 0;
            for (int xx = qMax(x - 2, 0); xx <= qMin(x + 2, im.width - 1); ++xx)
                m = qMax(m, column[4 * xx + c]);
            window[4 * x + c] = m;
        }
    }
}

LV_KERNEL_INLINE int crayonByte(float v)
{
    return qBound(0, int(std::floor(v * 255.0f + 0.5f)), 255);
}

// A channel over its neighbourhood's largest, 0 where that is 0 (the division
// always has a divisor, so the lanes of a vector loop never divide by zero).
LV_KERNEL_INLINE float crayonShare(int c, int m)
{
    const float q = float(c) / float(m ? m : 1);
    return m ? q : 0.0f;
}

// One pixel of the crayon against the maxima m of its window; with linear the
// luma keeps its value (the power 1), otherwise it is raised to power.
LV_KERNEL_INLINE uint32_t crayonPixel(uint32_t p, uint32_t m, float power, bool linear)
{
    const int R = KernelBand::redOf(p), G = KernelBand::greenOf(p), B = KernelBand::blueOf(p);
    const float r = crayonShare(R, KernelBand::redOf(m));
    const float g = crayonShare(G, KernelBand::greenOf(m));
    const float b = crayonShare(B, KernelBand::blueOf(m));
    const float luma = 0.299f * r + 0.587f * g + 0.114f * b;
    const float D = qMin(luma, 0.223529f) / 0.223529f;
    const float r2 = r * (1.0f - D) + (float(R) / 255.0f) * D;
    const float g2 = g * (1.0f - D) + (float(G) / 255.0f) * D;
    const float b2 = b * (1.0f - D) + (float(B) / 255.0f) * D;
    const float I = 0.596f * r2 - 0.275f * g2 - 0.321f * b2;
    const float Q = 0.212f * r2 - 0.523f * g2 + 0.311f * b2;
    const float Y = qBound(0.0f, linear ? luma : std::pow(luma, power), 1.0f);
    return KernelBand::clampedArgb(KernelBand::alphaOf(p), crayonByte(Y + 0.956f * I + 0.621f * Q),
                                   crayonByte(Y - 0.272f * I - 0.647f * Q), crayonByte(Y - 1.106f * I + 1.703f * Q));
}

// A row at the power 1 (amount 50 .. 99), where no power is taken: a loop the
// compiler vectorises.
LV_KERNEL_CLONES void crayonRowLinear(const uint32_t *src, const uint32_t *window, uint32_t *dst, int width)
{
    for (int x = 0; x < width; ++x)
        dst[x] = crayonPixel(src[x], window[x], 1.0f, true);
}

void crayonRow(const uint32_t *src, const uint32_t *window, uint32_t *dst, int width, float power)
{
    for (int x = 0; x < width; ++x)
        dst[x] = crayonPixel(src[x], window[x], power, false);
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
        crayonMaxima(im, qMax(y - 2, 0), qMin(y + 2, im.height - 1), reinterpret_cast<uint8_t *>(column.data()),
                     reinterpret_cast<uint8_t *>(window.data()));
        if (power == 1.0f)
            crayonRowLinear(im.srcRow(y), window.data(), im.dstRow(y), W);
        else
            crayonRow(im.srcRow(y), window.data(), im.dstRow(y), W, power);
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("Crayon", kernelCrayon, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("amount"), 50, 0, 100));
