#include "CoBrush.h"
#include "ColorBlend.h"
#include "ColorUtil.h"
#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelBlendLanes.h"
#include "KernelSimd.h"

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

// One row of a colour or pattern fill: columns first .. last of src through the
// mask bytes mask[x + maskShift] into dst.
struct BucketRow
{
    const uint32_t *src = nullptr;
    uint32_t *dst = nullptr;
    const uchar *mask = nullptr;
    qint64 maskShift = 0;
    qint64 first = 0, last = -1;
    uint32_t colour = 0;
    const uint32_t *pattern = nullptr; // the pattern's row for a pattern fill, else null
    int patternWidth = 1;
    const int *strengthOf = nullptr;
    int opacity = 0; // of the fill, 0 .. 255
};

LV_KERNEL_INLINE uint32_t bucketPixel(const BucketRow &r, qint64 x, int mode)
{
    const int mx = r.mask[x + r.maskShift];
    const uint32_t s = r.src[x];
    if (r.pattern && mx == 255)
        return s;
    const uint32_t top = r.pattern ? r.pattern[x % r.patternWidth] : r.colour;
    return KernelBand::clampedPixel(ColorBlend::pixel(s, top, mode, r.strengthOf[mx]));
}

// The separable modes eight pixels at a time (the strength of each computed as
// strengthOf holds it), the others and the last few pixels one by one.
template <int Mode>
LV_KERNEL_INLINE void bucketRowOf(const BucketRow &r)
{
    using KernelSimd::v8i;
    using KernelSimd::v8u;
    qint64 x = r.first;
    if constexpr (Mode <= ColorUtil::BlendPinLight) {
        const v8i full = v8i{} + 255;
        const v8i scale = v8i{} + r.opacity * 100;
        int column = r.pattern ? int(x % r.patternWidth) : 0;
        v8u over = v8u{} + r.colour;
        for (; x + 8 <= r.last + 1; x += 8) {
            const v8i m = KernelSimd::load8(r.mask + x + r.maskShift);
            v8u base;
            std::memcpy(&base, r.src + x, sizeof base);
            if (r.pattern) {
                for (int k = 0; k < 8; ++k) {
                    over[k] = r.pattern[column];
                    column = column + 1 < r.patternWidth ? column + 1 : 0;
                }
            }
            v8u out;
            KernelBlendLanes::blend<Mode>(base, over, (full - m) * scale / (255 * 255), out);
            if (r.pattern)
                out = m == full ? base : out;
            std::memcpy(r.dst + x, &out, sizeof out);
        }
    }
    for (; x <= r.last; ++x)
        r.dst[x] = bucketPixel(r, x, Mode);
}

#define LV_BUCKET_ROW_OF(M)                                                                                        \
    LV_KERNEL_CLONES void bucketRowOf##M(const BucketRow &r)                                                       \
    {                                                                                                              \
        bucketRowOf<M>(r);                                                                                         \
    }
LV_BLEND_MODES(LV_BUCKET_ROW_OF)
#undef LV_BUCKET_ROW_OF

void bucketRow(const BucketRow &r, int mode)
{
#define LV_BUCKET_ROW_ENTRY(M) bucketRowOf##M,
    static constexpr void (*kRows[])(const BucketRow &) = {LV_BLEND_MODES(LV_BUCKET_ROW_ENTRY)};
#undef LV_BUCKET_ROW_ENTRY
    if (mode >= 0 && mode <= ColorUtil::BlendLuminosity) {
        kRows[mode](r);
        return;
    }
    for (qint64 x = r.first; x <= r.last; ++x)
        r.dst[x] = bucketPixel(r, x, mode);
}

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
            if (erase) {
                for (qint64 x = xFirst; x <= xLast; ++x) {
                    const int mx = m[x - x1 + xOffset];
                    const uint32_t s = src[x];
                    const int a = qMin(mx, KernelBand::alphaOf(s));
                    dst[x] = KernelBand::clampedArgb(a, KernelBand::redOf(s), KernelBand::greenOf(s), KernelBand::blueOf(s));
                }
            } else {
                BucketRow row;
                row.src = src;
                row.dst = dst;
                row.mask = m;
                row.maskShift = xOffset - x1;
                row.first = xFirst;
                row.last = xLast;
                row.colour = colour;
                if (!colourFill) {
                    row.pattern = reinterpret_cast<const uint32_t *>(pattern->constScanLine(int(R % pattern->height())));
                    row.patternWidth = pattern->width();
                }
                row.strengthOf = strengthOf;
                row.opacity = opacity;
                bucketRow(row, mode);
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
