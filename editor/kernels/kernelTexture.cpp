#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelLuminosity.h"

#include <QImage>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The lightness of each pixel moved by its texture level T against "base":
// L = ((T - base) x f / base) x lum + lum, rounded half up and held to 0 .. 255,
// given to the colour with setL (eight pixels at once); colours stay within the
// alpha. A pixel whose level is base stays as it is. A base of 0 divides by 1, so
// no level gives an infinite lightness.
LV_KERNEL_CLONES void textureRow(const uint32_t *src, uint32_t *dst, const int32_t *levels, int width, int base,
                                 float f)
{
    using KernelSimd::v8i;
    using KernelSimd::v8u;
    const float divisor = float(qMax(base, 1));
    // The eight-pixel body as a lambda inlined into each clone, as the vector
    // helpers are handed 256-bit vectors (KernelSimd::forEightPixels does the same).
    auto eight = [base, f, divisor](const uint32_t *in, const int32_t *levels, uint32_t *out, int n)
        LV_KERNEL_LAMBDA {
        v8u w = {};
        v8i t = {};
        std::memcpy(&w, in, size_t(n) * 4);
        std::memcpy(&t, levels, size_t(n) * 4);
        v8i r = __builtin_convertvector((w >> 16) & 255, v8i);
        v8i g = __builtin_convertvector((w >> 8) & 255, v8i);
        v8i b = __builtin_convertvector(w & 255, v8i);
        v8i l;
        for (int j = 0; j < 8; ++j) {
            const float lum = 0.3f * float(r[j]) + 0.59f * float(g[j]) + 0.11f * float(b[j]);
            const float L = ((float(t[j] - base) * f / divisor) * lum + lum);
            l[j] = int(qBound(0.0f, std::floor(L + 0.5f), 255.0f));
        }
        KernelLuminosity::setLuminosity(r, g, b, l);
        const v8u moved = KernelSimd::packPremultiplied(__builtin_convertvector(w >> 24, v8i), r, g, b);
        const v8i same = t == base;
        const v8u result = same ? w : moved;
        std::memcpy(out, &result, size_t(n) * 4);
    };
    for (int x = 0; x < width; x += 8)
        eight(src + x, levels + x, dst + x, qMin(8, width - x));
}

// Texture and Paper share the arithmetic: f = amount / divisor, the level T the
// red channel of "image" tiled over the source. The image must be 32-bit.
void textureRows(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, float divisor)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    const auto *texture = static_cast<const QImage *>(band.value(QStringLiteral("image")).value<void *>());
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im) || !texture || texture->isNull()
        || texture->depth() != 32)
        return;
    const float f = float(band.value(QStringLiteral("amount")).toInt()) / divisor;
    const int base = band.value(QStringLiteral("base")).toInt();
    const int tw = texture->width();
    const int th = texture->height();
    std::vector<int32_t> levels(size_t(im.width));
    for (int y = rows.first; y < rows.last; ++y) {
        const auto *line = reinterpret_cast<const uint32_t *>(texture->constScanLine(y % th));
        for (int x = 0, tx = 0; x < im.width; ++x) {
            levels[size_t(x)] = KernelBand::redOf(line[tx]);
            if (++tx == tw)
                tx = 0;
        }
        textureRow(im.srcRow(y), im.dstRow(y), levels.data(), im.width, base, f);
        runner->stepProgress();
    }
}

// A film texture tiled over the image, "amount" 0 .. 100 as a fraction.
void kernelTexture(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    textureRows(req, band, runner, 100.0f);
}

// Paper scaled to the image, "amount" in twentieths; a paper of another size is
// tiled as a texture is.
void kernelPaper(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    textureRows(req, band, runner, 20.0f);
}

FilterParamSpec textureSpec()
{
    return FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("amount"), 50, 0, 100)
        .addInt(QStringLiteral("base"), 128, 0, 255)
        .addPointer(QStringLiteral("image"), true);
}

} // namespace

LV_FILTER_KERNEL("Texture", kernelTexture, false, textureSpec());
LV_FILTER_KERNEL("Paper", kernelPaper, false, textureSpec());
