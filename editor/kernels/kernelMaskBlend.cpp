#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelSimd.h"

#include <QImage>

// "MaskBlend": mixes a filtered image into the source through a mask drawn into the
// destination beforehand. The alpha of each destination pixel is the weight w of
// the filtered image (255 - w with "inverted"): 255 takes the filtered pixel, 0 the
// source pixel, anything between mixes every channel as source x d + filtered x
// (1 - d), d = (255 - w) / 255 in single precision, the sum in double and
// truncated; the colours are then lowered to the new alpha. Where source and
// filtered agree the sum is never below the value, so such pixels stay as they were.

namespace {

typedef double v4d __attribute__((vector_size(32)));
typedef uint8_t v4b __attribute__((vector_size(4)));
typedef int32_t v4i __attribute__((vector_size(16)));

LV_KERNEL_INLINE v4d channels(uint32_t p)
{
    v4b b;
    std::memcpy(&b, &p, sizeof b);
    return __builtin_convertvector(b, v4d);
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
            const double d = float(255 - w) / 255.0f;
            // Non-negative sums: the conversion truncates toward zero.
            const v4i c = __builtin_convertvector(channels(src[x]) * d + channels(filtered[x]) * (1.0 - d), v4i);
            const uint32_t a = uint32_t(c[3]);
            dst[x] = a << 24 | qMin(uint32_t(c[2]), a) << 16 | qMin(uint32_t(c[1]), a) << 8 | qMin(uint32_t(c[0]), a);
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
