// "Lensfun": a lens profile applied through the lensfun modifier at "modifier"
// (an lfModifier the caller prepared for the source's size), one row at a time.
// "func" picks the pass:
// - "vignetting": the modifier's colour correction of each destination row in
//   place (the destination already holds the picture);
// - "geometry": every destination pixel sampled from the source at the position
//   the modifier maps it to, all channels at one position;
// - "distortion": the same with one position per colour (red, green, blue; alpha
//   at the blue one), which also realigns the colour fringes.
// Pixels are premultiplied: lensfun's gains and the Lanczos lobes can lift a colour
// above its alpha, so written colours are held at most at their alpha. A row the
// modifier refuses to map is left as it was. Without a modifier, or for another
// "func", nothing is written.

#include "FilterKernelRegistry.h"
#include "FilterLensfunEngine.h"
#include "FilterThreadWorkerReq.h"
#include "KernelBand.h"

#include <lensfun.h>

#include <vector>

namespace {

inline unsigned int lensfunPremultiplied(unsigned int p)
{
    const unsigned int a = p >> 24;
    unsigned int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    r = r < a ? r : a;
    g = g < a ? g : a;
    b = b < a ? b : a;
    return a << 24 | r << 16 | g << 8 | b;
}

void lensfunVignetting(FilterThreadWorkerReq *req, const lfModifier &modifier, int first, int last,
                       FilterThreadWorker *runner)
{
    const int W = req->srcWidth;
    // Pixels are blue, green, red, alpha in memory; alpha is left alone.
    const int roles = LF_CR_4(BLUE, GREEN, RED, UNKNOWN);
    for (int y = first; y < last; ++y) {
        uchar *row = req->dst + qint64(y) * req->dstBytesPerLine;
        if (modifier.ApplyColorModification(row, 0.0f, float(y), W, 1, roles, W * 4)) {
            auto *pixels = reinterpret_cast<unsigned int *>(row);
            for (int x = 0; x < W; ++x)
                pixels[x] = lensfunPremultiplied(pixels[x]);
        }
        runner->stepProgress();
    }
}

void lensfunGeometry(FilterThreadWorkerReq *req, const lfModifier &modifier, int first, int last,
                     FilterThreadWorker *runner)
{
    const int W = req->srcWidth, H = req->srcHeight;
    const auto *src = reinterpret_cast<const unsigned int *>(req->src);
    std::vector<float> positions(size_t(W) * 2);
    for (int y = first; y < last; ++y) {
        if (modifier.ApplyGeometryDistortion(0.0f, float(y), W, 1, positions.data())) {
            auto *out = reinterpret_cast<unsigned int *>(req->dst + qint64(y) * req->dstBytesPerLine);
            for (int x = 0; x < W; ++x)
                out[x] = lensfunPremultiplied(FilterLensfunEngine::InterpolateLanczos(
                    src, W, H, positions[size_t(2 * x)], positions[size_t(2 * x + 1)]));
        }
        runner->stepProgress();
    }
}

void lensfunSubpixel(FilterThreadWorkerReq *req, const lfModifier &modifier, int first, int last,
                     FilterThreadWorker *runner)
{
    const int W = req->srcWidth, H = req->srcHeight;
    const uchar *src = req->src;
    std::vector<float> positions(size_t(W) * 6);
    for (int y = first; y < last; ++y) {
        if (modifier.ApplySubpixelGeometryDistortion(0.0f, float(y), W, 1, positions.data())) {
            uchar *out = req->dst + qint64(y) * req->dstBytesPerLine;
            for (int x = 0; x < W; ++x) {
                const float *p = positions.data() + size_t(6 * x);
                // Red, green and blue positions in that order; bytes are blue,
                // green, red, alpha.
                uchar *o = out + 4 * x;
                o[0] = uchar(FilterLensfunEngine::InterpolateLanczos(src, W, H, 4, p[4], p[5], 0));
                o[1] = uchar(FilterLensfunEngine::InterpolateLanczos(src, W, H, 4, p[2], p[3], 1));
                o[2] = uchar(FilterLensfunEngine::InterpolateLanczos(src, W, H, 4, p[0], p[1], 2));
                const int alpha = FilterLensfunEngine::InterpolateLanczos(src, W, H, 4, p[4], p[5], 3);
                o[3] = uchar(alpha);
                for (int c = 0; c < 3; ++c)
                    o[c] = uchar(qMin(int(o[c]), alpha));
            }
        }
        runner->stepProgress();
    }
}

void kernelLensfun(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    const auto *modifier = static_cast<const lfModifier *>(band.value(QStringLiteral("modifier")).value<void *>());
    if (!modifier || rows.first >= rows.last || req->srcWidth < 1 || req->srcHeight < 1)
        return;
    const QString func = band.value(QStringLiteral("func")).toString();
    if (func == QLatin1String("vignetting")) {
        lensfunVignetting(req, *modifier, rows.first, rows.last, runner);
    } else if (func == QLatin1String("geometry")) {
        FilterLensfunEngine::InitInterpolation();
        lensfunGeometry(req, *modifier, rows.first, rows.last, runner);
    } else if (func == QLatin1String("distortion")) {
        FilterLensfunEngine::InitInterpolation();
        lensfunSubpixel(req, *modifier, rows.first, rows.last, runner);
    }
}

} // namespace

LV_FILTER_KERNEL("Lensfun", kernelLensfun, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Rows)
                     .addText(QStringLiteral("func"), QString())
                     .addPointer(QStringLiteral("modifier"), true));
