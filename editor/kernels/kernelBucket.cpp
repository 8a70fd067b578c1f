#include "CoBrush.h"
#include "ColorBlend.h"
#include "ColorUtil.h"
#include "FilterKernelRegistry.h"
#include "KernelBand.h"

#include <QImage>

#include <array>
#include <cstring>

// The paint bucket's fills: "BucketUpdate" lays one fill (a colour or a pattern in
// a blend mode, or erasure) through an 8-bit fill mask (0 inside, 255 outside)
// onto a rectangle of the result; "BucketCompress" and "BucketRestore" pack a fill
// mask into one bit a pixel for the fill history and back (first pixel in the
// most significant bit, 1 where the mask is not 0).

namespace {

// The rectangle x1..x2 (inclusive) by the band's rows, as far as it lies in the
// image and its mask positions in the mask; a bucket record replayed from
// history may reach past both.
struct BucketArea
{
    int x1 = 0, x2 = -1, y1 = 0;
    int xOffset = 0, yOffset = 0;
    int firstRow = 0, lastRow = 0; // n, counted from y1, end exclusive
};

void kernelBucketUpdate(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int startN = band.value(QStringLiteral("startN")).toInt();
    const int endN = band.value(QStringLiteral("endN")).toInt();
    runner->initProgress(req, startN, endN);
    const QImage mask = band.value(QStringLiteral("mask")).value<QImage>();
    const bool erase = band.value(QStringLiteral("transparent")).toBool();
    CoBrush brush;
    brush.restore(band.value(QStringLiteral("brush")).toString());
    const auto mode = ColorUtil::BlendMode(band.value(QStringLiteral("blend")).toInt());
    const auto *pattern = static_cast<const QImage *>(band.value(QStringLiteral("pattern")).value<void *>());
    if (!req->src || !req->dst || mask.isNull() || mask.depth() != 8 || endN <= startN)
        return;
    const bool colourFill = brush.type() == CoBrush::Color;
    if (!erase && !colourFill && (!pattern || pattern->isNull() || pattern->depth() != 32))
        return;
    const int W = qMin(req->srcWidth, req->dstWidth);
    const int H = qMin(req->srcHeight, req->dstHeight);
    const qint64 x1 = band.value(QStringLiteral("x1")).toInt();
    const qint64 x2 = band.value(QStringLiteral("x2")).toInt();
    const qint64 y1 = band.value(QStringLiteral("y1")).toInt();
    const qint64 xOffset = band.value(QStringLiteral("xOffset")).toInt();
    const qint64 yOffset = band.value(QStringLiteral("yOffset")).toInt();
    // Columns inside the image whose mask column is inside the mask.
    const qint64 xFirst = qMax(qMax(x1, qint64(0)), x1 - xOffset);
    const qint64 xLast = qMin(qMin(x2, qint64(W) - 1), x1 - xOffset + mask.width() - 1);
    const int opacity = qBound(0, brush.opacity(), 255);
    const uint32_t colour = 0xff000000u | (brush.color().rgba() & 0xffffffu);
    // The blend strength of each mask value in percent: (255 - m) / 255 of the fill
    // opacity (0..255), truncated.
    int strengthOf[256];
    for (int mx = 0; mx < 256; ++mx)
        strengthOf[mx] = (255 - mx) * opacity * 100 / (255 * 255);
    for (qint64 n = startN; n < endN; ++n) {
        const qint64 R = y1 + n;
        const qint64 maskRow = n + yOffset;
        if (R >= 0 && R < H && maskRow >= 0 && maskRow < mask.height() && xFirst <= xLast) {
            const auto *src = reinterpret_cast<const uint32_t *>(req->src + R * req->srcWidth * 4);
            auto *dst = reinterpret_cast<uint32_t *>(req->dst + R * req->dstWidth * 4);
            const uchar *m = mask.constScanLine(int(maskRow));
            const uint32_t *patternRow =
                colourFill || erase ? nullptr
                                    : reinterpret_cast<const uint32_t *>(pattern->constScanLine(int(R % pattern->height())));
            for (qint64 x = xFirst; x <= xLast; ++x) {
                const int mx = m[x - x1 + xOffset];
                const uint32_t s = src[x];
                if (erase) {
                    const int a = qMin(mx, KernelBand::alphaOf(s));
                    dst[x] = KernelBand::clampedArgb(a, KernelBand::redOf(s), KernelBand::greenOf(s), KernelBand::blueOf(s));
                    continue;
                }
                if (!colourFill && mx == 255) {
                    dst[x] = s;
                    continue;
                }
                const uint32_t top = colourFill ? colour : patternRow[x % pattern->width()];
                dst[x] = KernelBand::clampedPixel(ColorBlend::pixel(s, top, mode, strengthOf[mx]));
            }
        }
        runner->stepProgress();
    }
}

// The rows of a request whose source and destination have their own row
// lengths: the band's rows that both images have.
KernelBand::Rows bucketMaskRows(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int startY = band.value(QStringLiteral("startY")).toInt();
    const int endY = band.value(QStringLiteral("endY")).toInt();
    runner->initProgress(req, startY, endY);
    KernelBand::Rows r;
    if (!req->src || !req->dst || endY <= startY)
        return r;
    r.first = qMax(startY, 0);
    r.last = qMin(endY, qMin(req->srcHeight, req->dstHeight));
    return r;
}

void kernelBucketCompress(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const KernelBand::Rows rows = bucketMaskRows(req, band, runner);
    const int W = req->srcWidth;
    const int bytes = qMin((W + 7) / 8, req->dstWidth);
    for (int y = rows.first; y < rows.last; ++y) {
        const uchar *src = req->src + qint64(y) * req->srcBytesPerLine;
        uchar *dst = req->dst + qint64(y) * req->dstBytesPerLine;
        int k = 0;
        // Eight mask bytes at a time: the top bit of each byte that is not 0, then
        // the eight top bits gathered by one multiplication, the first byte's at the
        // most significant end.
        for (; k < bytes && 8 * k + 8 <= W; ++k) {
            uint64_t v;
            std::memcpy(&v, src + 8 * k, sizeof v);
            constexpr uint64_t low7 = 0x7f7f7f7f7f7f7f7full;
            const uint64_t nonZero = (((v & low7) + low7) | v) & ~low7;
            dst[k] = uchar(((nonZero >> 7) * 0x8040201008040201ull) >> 56);
        }
        for (; k < bytes; ++k) {
            const int n = qMin(8, W - 8 * k);
            const uchar *s = src + 8 * k;
            uchar packedBits = 0;
            for (int i = 0; i < n; ++i)
                packedBits |= uchar((s[i] != 0) << (7 - i));
            dst[k] = packedBits;
        }
        runner->stepProgress();
    }
}

void kernelBucketRestore(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const KernelBand::Rows rows = bucketMaskRows(req, band, runner);
    const int W = req->dstWidth;
    const int bytes = qMin((W + 7) / 8, req->srcWidth);
    // The eight mask bytes of each packed byte, the first pixel in the lowest byte.
    static const auto expanded = [] {
        std::array<uint64_t, 256> table{};
        for (int v = 0; v < 256; ++v)
            for (int i = 0; i < 8; ++i)
                if ((v >> (7 - i)) & 1)
                    table[size_t(v)] |= uint64_t(0xff) << (8 * i);
        return table;
    }();
    for (int y = rows.first; y < rows.last; ++y) {
        const uchar *src = req->src + qint64(y) * req->srcBytesPerLine;
        uchar *dst = req->dst + qint64(y) * req->dstBytesPerLine;
        int k = 0;
        for (; k < bytes && 8 * k + 8 <= W; ++k)
            std::memcpy(dst + 8 * k, &expanded[src[k]], 8);
        for (; k < bytes; ++k) {
            const int n = qMin(8, W - 8 * k);
            const uchar bits = src[k];
            uchar *d = dst + 8 * k;
            for (int i = 0; i < n; ++i)
                d[i] = (bits >> (7 - i)) & 1 ? 255 : 0;
        }
        runner->stepProgress();
    }
}

FilterParamSpec bucketMaskSpec()
{
    return FilterParamSpec().setBands(FilterParamSpec::Bands::Rows).setPixelBytes(1);
}

} // namespace

LV_FILTER_KERNEL("BucketUpdate", kernelBucketUpdate, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Items)
        .addInt(QStringLiteral("x1"), 0, -1000000, 1000000)
        .addInt(QStringLiteral("x2"), 0, -1000000, 1000000)
        .addInt(QStringLiteral("y1"), 0, -1000000, 1000000)
        .addInt(QStringLiteral("xOffset"), 0, -1000000, 1000000)
        .addInt(QStringLiteral("yOffset"), 0, -1000000, 1000000)
        .addValue(QStringLiteral("mask"), QMetaType::QImage, QImage())
        .addBool(QStringLiteral("transparent"), false)
        .addText(QStringLiteral("brush"), QString())
        .addInt(QStringLiteral("blend"), 0, 0, 24)
        .addPointer(QStringLiteral("pattern"), false));

LV_FILTER_KERNEL("BucketCompress", kernelBucketCompress, false, bucketMaskSpec());
LV_FILTER_KERNEL("BucketRestore", kernelBucketRestore, false, bucketMaskSpec());
