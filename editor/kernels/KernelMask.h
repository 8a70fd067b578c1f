#pragma once

// Images that a requesting worker hands to a band kernel under a pointer key: the
// 8-bit masks of the editor's mask tools and of the cut-out, and 32-bit mask source
// images. Rows are reached by the image's own stride (Qt pads 8-bit rows to four
// bytes), so a width that is not a multiple of four keeps every row in place.
//
// All filter threads write their own rows of one image at once, so the rows are
// reached from constBits() and bytesPerLine(), which never detach: QImage's
// scanLine() would detach (and count detaches) on every thread. The requester
// creates the image for the run and does not share it while the run lasts.

#include "KernelBand.h"

#include <QImage>
#include <QVariantMap>

namespace KernelMask {

template <typename Pixel>
struct Rows
{
    uchar *bits = nullptr;
    qsizetype stride = 0;

    explicit operator bool() const { return bits != nullptr; }
    Pixel *row(int y) const { return reinterpret_cast<Pixel *>(bits + qsizetype(y) * stride); }
};

// The rows of the image behind band[key] when it is present, not null, of
// depth bytes per pixel and covers width x height; empty otherwise.
template <typename Pixel>
Rows<Pixel> rowsOf(const QVariantMap &band, const QString &key, int width, int height)
{
    const auto *image = static_cast<const QImage *>(band.value(key).value<void *>());
    Rows<Pixel> r;
    if (!image || image->isNull() || image->depth() != int(sizeof(Pixel)) * 8 || image->width() < width
        || image->height() < height)
        return r;
    r.bits = const_cast<uchar *>(image->constBits());
    r.stride = image->bytesPerLine();
    return r;
}

// An 8-bit mask.
inline Rows<uchar> bytes(const QVariantMap &band, const QString &key, int width, int height)
{
    return rowsOf<uchar>(band, key, width, height);
}

// A 32-bit image.
inline Rows<quint32> pixels(const QVariantMap &band, const QString &key, int width, int height)
{
    return rowsOf<quint32>(band, key, width, height);
}

// The row loop of the per-pixel kernels that mark what they change: writes
// pixel(x, y, source pixel) to the destination and 255 to the mask bitmap under
// "maskBitmapPtr" (when there is one) wherever that differs from the source.
template <typename PixelFunction>
void markChangedRows(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner,
                     PixelFunction pixel)
{
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    const int w = req->srcWidth;
    const Rows<uchar> mask = bytes(band, QStringLiteral("maskBitmapPtr"), w, req->srcHeight);
    for (int y = rows.first; y < rows.last; ++y) {
        const auto *s = reinterpret_cast<const uint32_t *>(req->src + qint64(y) * w * 4);
        auto *d = reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstWidth * 4);
        uchar *m = mask ? mask.row(y) : nullptr;
        for (int x = 0; x < w; ++x) {
            const uint32_t p = s[x];
            const uint32_t written = pixel(x, y, p);
            d[x] = written;
            if (m && written != p)
                m[x] = 255;
        }
        runner->stepProgress();
    }
}

} // namespace KernelMask
