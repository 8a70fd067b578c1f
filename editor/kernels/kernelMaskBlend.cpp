#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelSimd.h"

#include <QImage>

// "MaskBlend": mixes a filtered image into the source through a mask drawn into the
// destination beforehand. The alpha of each destination pixel is the weight w of
// the filtered image (255 - w with "inverted"): 255 takes the filtered pixel, 0 the
// source pixel, anything between mixes every channel as
// (source x (255 - w) + filtered x w) / 255, truncated, in exact integers, so that
// a pixel the filter left alone stays as it was; the colours are then lowered to
// the new alpha.

namespace {

typedef uint32_t v4u __attribute__((vector_size(16)));
typedef uint8_t v4b __attribute__((vector_size(4)));

LV_KERNEL_INLINE v4u channels(uint32_t p)
{
    v4b b;
    std::memcpy(&b, &p, sizeof b);
    return __builtin_convertvector(b, v4u);
}

LV_KERNEL_CLONES void blendRow(const uint32_t *src, const uint32_t *filtered, uint32_t *dst, int width,
                               bool inverted)
{
    for (int x = 0; x < width; ++x) {
        const uint32_t w = inverted ? 255 - (dst[x] >> 24) : dst[x] >> 24;
        if (w == 255) {
            dst[x] = filtered[x];
        } else if (w == 0) {
            dst[x] = src[x];
        } else {
            // x / 255 for x up to 255 x 255, exactly.
            const v4u m = channels(src[x]) * (255 - w) + channels(filtered[x]) * w;
            const v4u c = (m + 1 + (m >> 8)) >> 8;
            const uint32_t a = c[3];
            dst[x] = a << 24 | qMin(c[2], a) << 16 | qMin(c[1], a) << 8 | qMin(c[0], a);
        }
    }
}

void kernelMaskBlend(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const auto *filtered = static_cast<const QImage *>(band.value(QStringLiteral("filterImagePtr")).value<void *>());
    const bool inverted = band.value(QStringLiteral("inverted")).toBool();
    KernelBand::Rows r;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, r, im) || !filtered)
        return;
    // The filtered image must cover the source pixel for pixel.
    if (filtered->depth() != 32 || filtered->width() != im.width || filtered->height() < r.last)
        return;
    for (int y = r.first; y < r.last; ++y) {
        blendRow(im.srcRow(y), reinterpret_cast<const uint32_t *>(filtered->constScanLine(y)), im.dstRow(y),
                 im.width, inverted);
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("MaskBlend", kernelMaskBlend, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Rows)
                     .addBool(QStringLiteral("inverted"), false)
                     .addPointer(QStringLiteral("filterImagePtr"), false));
