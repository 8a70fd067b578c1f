#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelSimd.h"

#include <QImage>

#include <cstring>

// "MaskBlend": mixes a filtered image into the source through a mask drawn into the
// destination beforehand (its alpha), or into the 8-bit image behind
// "maskImagePtr" (of the source's size), which leaves the destination free to be
// the filtered image itself: each pixel is read before it is written. The mask's
// value at a pixel is the weight w of the filtered image (255 - w with
// "inverted"): 255 takes the filtered pixel, 0 the source pixel, anything
// between mixes every channel as source x d + filtered x
// (1 - d), d = (255 - w) / 255 in single precision, the sum in double and
// truncated; the colours are then lowered to the new alpha. Where source and
// filtered agree the sum is never below the value, so such pixels stay as they were.

namespace {

// Two channels per 128-bit vector: a 256-bit vector handed between functions
// would change the calling convention of the non-AVX clone.
typedef double v2d __attribute__((vector_size(16)));
typedef uint8_t v2b __attribute__((vector_size(2)));
typedef int32_t v2i __attribute__((vector_size(8)));

// Channels 0 and 1 (half 0) or 2 and 3 (half 1) of a pixel, mixed and truncated.
LV_KERNEL_INLINE v2i mixHalf(uint32_t s, uint32_t f, int half, double d)
{
    v2b sb;
    v2b fb;
    std::memcpy(&sb, reinterpret_cast<const uint8_t *>(&s) + 2 * half, sizeof sb);
    std::memcpy(&fb, reinterpret_cast<const uint8_t *>(&f) + 2 * half, sizeof fb);
    // Non-negative sums: the conversion truncates toward zero.
    return __builtin_convertvector(__builtin_convertvector(sb, v2d) * d + __builtin_convertvector(fb, v2d) * (1.0 - d),
                                   v2i);
}

// The weights are the bytes of mask8 when given, else the alpha of dst's pixels.
LV_KERNEL_CLONES void blendRow(const uint32_t *src, const uint32_t *filtered, const uint8_t *mask8, uint32_t *dst,
                               int width, bool inverted)
{
    for (int x = 0; x < width; ++x) {
        const uint32_t m = mask8 ? mask8[x] : dst[x] >> 24;
        const uint32_t w = inverted ? 255 - m : m;
        if (w == 255) {
            dst[x] = filtered[x];
        } else if (w == 0) {
            dst[x] = src[x];
        } else {
            const double d = float(255 - w) / 255.0f;
            const v2i lo = mixHalf(src[x], filtered[x], 0, d);
            const v2i hi = mixHalf(src[x], filtered[x], 1, d);
            const uint32_t a = uint32_t(hi[1]);
            dst[x] = a << 24 | qMin(uint32_t(hi[0]), a) << 16 | qMin(uint32_t(lo[1]), a) << 8 | qMin(uint32_t(lo[0]), a);
        }
    }
}

void kernelMaskBlend(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const auto *filtered = static_cast<const QImage *>(band.value(QStringLiteral("filterImagePtr")).value<void *>());
    const auto *mask = static_cast<const QImage *>(band.value(QStringLiteral("maskImagePtr")).value<void *>());
    const bool inverted = band.value(QStringLiteral("inverted")).toBool();
    KernelBand::Rows r;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, r, im) || !filtered)
        return;
    // The filtered image and the mask must cover the source pixel for pixel.
    if (filtered->depth() != 32 || filtered->width() != im.width || filtered->height() < r.last)
        return;
    if (mask && (mask->depth() != 8 || mask->width() != im.width || mask->height() < r.last))
        return;
    for (int y = r.first; y < r.last; ++y) {
        blendRow(im.srcRow(y), reinterpret_cast<const uint32_t *>(filtered->constScanLine(y)),
                 mask ? mask->constScanLine(y) : nullptr, im.dstRow(y), im.width, inverted);
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("MaskBlend", kernelMaskBlend, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Rows)
                     .addBool(QStringLiteral("inverted"), false)
                     .addPointer(QStringLiteral("filterImagePtr"), false)
                     .addPointer(QStringLiteral("maskImagePtr"), false));
