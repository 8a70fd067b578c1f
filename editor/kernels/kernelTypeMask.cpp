/*
 * Composes each pixel from a fill, an optional shadow and the source, and registers the kernel
 * with its parameters. The fill F carries its own alpha u; it is mixed with the source, shadowed,
 * limited to u and last blended with the source by the mask level. That order matters, since the
 * limit must see the final fill and alpha. The images are borrowed through pointers in the band's
 * map and are only read.
 */
#include "FilterKernelRegistry.h"
#include "KernelBand.h"

#include <QColor>
#include <QImage>

// Type mask: the area outside an 8-bit text "mask" (of the image's size; inverted
// with "invert") is filled with "patternImage" tiled (or "color" when that image
// is null), mixed into the source by "alpha" unless "transparent", where the fill
// is see-through; an optional "shadowImage" (32-bit, the image's size) darkens the
// fill by its alpha. Inside the text the source shows through by the mask's level.
// Without a pattern image (null pointer) or a fitting mask nothing is written.

namespace {

// The exact size and depth let the row loop index a scan line by x up to the image width without
// further checks, one byte or one 32-bit pixel per column.
inline bool typeMaskFits(const QImage *image, const KernelBand::Images &im, int depth)
{
    return image && !image->isNull() && image->depth() == depth && image->width() == im.width
           && image->height() == im.height;
}

void kernelTypeMask(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    // A missing key yields a null pointer. The cast is unchecked, so the stored pointer must
    // really be to a QImage.
    auto image = [&band](const char *key) {
        return static_cast<const QImage *>(band.value(QLatin1String(key)).value<void *>());
    };
    const QImage *pattern = image("patternImage");
    const QImage *mask = image("mask");
    const QImage *shadow = image("shadowImage");
    // rowsOfImages has to run first, because the mask is compared with the size it puts into im.
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im) || !pattern || !typeMaskFits(mask, im, 8))
        return;
    if (!pattern->isNull() && pattern->depth() != 32)
        return;
    // A shadow that does not fit is dropped and the fill is drawn without it, whereas an unfit
    // mask ends the kernel.
    if (!typeMaskFits(shadow, im, 32))
        shadow = nullptr;
    const bool transparent = band.value(QStringLiteral("transparent")).toBool();
    const bool invert = band.value(QStringLiteral("invert")).toBool();
    const QColor colour = band.value(QStringLiteral("color")).value<QColor>();
    const int a = transparent ? 0 : band.value(QStringLiteral("alpha")).toInt();
    const int fill[3] = {colour.red(), colour.green(), colour.blue()};
    // Rows go to the filter threads as they come free.
    KernelBand::RowBlocks blocks(req, band, im.height, 16, 16, runner, KernelBand::RowBlocks::Order::Interleaved);
    int top = 0, bottom = 0;
    while (blocks.next(top, bottom)) {
        for (int y = top; y < bottom; ++y) {
            const uint32_t *src = im.srcRow(y);
            uint32_t *dst = im.dstRow(y);
            const uchar *maskRow = mask->constScanLine(y);
            const auto *shadowRow = shadow ? reinterpret_cast<const uint32_t *>(shadow->constScanLine(y)) : nullptr;
            // Tiling uses the image row, not the row within the block, so the pattern continues
            // across blocks. A null pattern has height 0 and must not reach the modulo.
            const auto *patternRow = pattern->isNull()
                                         ? nullptr
                                         : reinterpret_cast<const uint32_t *>(pattern->constScanLine(y % pattern->height()));
            for (int x = 0; x < im.width; ++x) {
                const uint32_t S = src[x];
                const int sc[3] = {KernelBand::redOf(S), KernelBand::greenOf(S), KernelBand::blueOf(S)};
                int F[3];
                if (patternRow) {
                    const uint32_t p = patternRow[x % pattern->width()];
                    F[0] = KernelBand::redOf(p);
                    F[1] = KernelBand::greenOf(p);
                    F[2] = KernelBand::blueOf(p);
                } else {
                    F[0] = fill[0];
                    F[1] = fill[1];
                    F[2] = fill[2];
                }
                int u = 0;
                // With source 100, fill 200 and alpha 128 the channel becomes 150, truncated from
                // 150.2.
                if (!transparent) {
                    for (int c = 0; c < 3; ++c)
                        F[c] = int(sc[c] + (F[c] - sc[c]) * a / 255.0);
                    u = 255;
                }
                if (shadowRow) {
                    const uint32_t sh = shadowRow[x];
                    const int k = invert ? 255 - KernelBand::alphaOf(sh) : KernelBand::alphaOf(sh);
                    // A shadow alpha of 51 over a fill of 200 with a black shadow gives 160.
                    if (k != 0) {
                        const int shc[3] = {KernelBand::redOf(sh), KernelBand::greenOf(sh), KernelBand::blueOf(sh)};
                        for (int c = 0; c < 3; ++c)
                            F[c] = int(F[c] + (shc[c] - F[c]) * k / 255.0);
                    }
                    // A transparent fill is visible only as far as the shadow covers it, so the
                    // shadow's strength becomes its alpha.
                    if (transparent)
                        u = k;
                }
                // Keeps colours at or below their alpha, as premultiplied pixels need. A
                // transparent fill without shadow becomes 0 here, whatever the pattern holds.
                for (int &c : F)
                    c = qMin(c, u);
                const int m = invert ? 255 - maskRow[x] : maskRow[x];
                if (m != 0) {
                    // Alpha rises from u to 255 with the mask level. For a fill of 0 with u 0, a
                    // level of 128 and a source channel of 200 give alpha 128 and colour 100.
                    const int alpha = int(u + (255 - u) * m / 255.0);
                    int out[3];
                    for (int c = 0; c < 3; ++c)
                        out[c] = int(F[c] + (sc[c] - F[c]) * m / 255.0);
                    dst[x] = KernelBand::clampedArgb(alpha, out[0], out[1], out[2]);
                } else {
                    // This is what the blend above gives at level 0, without its arithmetic.
                    dst[x] = KernelBand::clampedArgb(u, F[0], F[1], F[2]);
                }
            }
        }
    }
}

} // namespace

// The default alpha of 255 makes the fill replace the source completely. The shadow pointer's flag
// differs from the other two, in line with the kernel, which runs without a shadow but not without
// a pattern pointer or mask.
LV_FILTER_KERNEL("TypeMask", kernelTypeMask, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addValue(QStringLiteral("color"), QMetaType::QColor, QColor(Qt::white))
        .addInt(QStringLiteral("alpha"), 255, 0, 255)
        .addBool(QStringLiteral("transparent"), false)
        .addBool(QStringLiteral("invert"), false)
        .addPointer(QStringLiteral("shadowImage"), false)
        .addPointer(QStringLiteral("patternImage"), true)
        .addPointer(QStringLiteral("mask"), true));
