#include "FilterKernelRegistry.h"
#include "HdrLookBlur.h"
#include "KernelTonemap.h"

#include <algorithm>
#include <cstdint>

// The per-pixel work of the single-image HDR look (FilterHDR) on 8-bit buffers:
// interleaved pixels of 3 or 4 bytes whose first three bytes are the colours
// ("src", "dst", "image", "srcimage"), and byte planes of one byte a pixel
// ("data", "blurimage"), rows back to back. The request's source width and height
// are the buffers' size: every buffer holds its bytes per pixel for that many
// pixels, and a band whose rows ("width" a row) or pixels would reach past them
// writes nothing.
//
// "HDRCopy" copies the colour bytes between pixel layouts, "HDRMean" writes the
// mean of a pixel's colours into a plane, "HDRBlur" blurs a plane in place
// (HdrLookBlur.h), "HDRLookup" maps every colour byte v through the 256 × 256
// table at [v × 256 + m], m the plane's byte, and "HDRSaturation" sets the
// saturation of the looked pixels relative to the colours before the look.

namespace {

using KernelTonemap::Units;

// The rows "startN" .. "endN" of the band (progress started) when they lie within
// the request's pixels at "width" pixels a row; empty otherwise.
Units hdrRows(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, int width)
{
    const Units u = KernelTonemap::indexUnits(req, band, runner);
    return KernelTonemap::rowsFit(req, u, width) ? u : Units();
}

// unit(i) for each unit of the band in order; after each the band ends when the
// run is cancelled, else its progress advances.
template <typename Unit>
void hdrEachUnit(FilterThreadWorker *runner, const Units &u, Unit unit)
{
    for (int i = u.first; i < u.last; ++i) {
        unit(i);
        if (runner->isCanceled())
            return;
        runner->stepProgress();
    }
}

// Bytes a pixel of a layout key: 3 or 4, anything else 0 (not run).
int hdrPixelBytes(const QVariantMap &band, const char *key)
{
    const int bytes = band.value(QString::fromLatin1(key)).toInt();
    return bytes == 3 || bytes == 4 ? bytes : 0;
}

void kernelHDRCopy(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    const auto *src = KernelTonemap::buffer<const uint8_t>(band, "src");
    auto *dst = KernelTonemap::buffer<uint8_t>(band, "dst");
    const int sb = hdrPixelBytes(band, "srcbytes");
    const int db = hdrPixelBytes(band, "dstbytes");
    const Units u = hdrRows(req, band, runner, width);
    if (!src || !dst || !sb || !db)
        return;
    hdrEachUnit(runner, u, [&](int y) {
        const uint8_t *p = src + qint64(y) * width * sb;
        uint8_t *q = dst + qint64(y) * width * db;
        for (int x = 0; x < width; ++x, p += sb, q += db) {
            q[0] = p[0];
            q[1] = p[1];
            q[2] = p[2];
        }
    });
}

void kernelHDRMean(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    const auto *src = KernelTonemap::buffer<const uint8_t>(band, "src");
    auto *dst = KernelTonemap::buffer<uint8_t>(band, "dst");
    const int sb = hdrPixelBytes(band, "srcbytes");
    const Units u = hdrRows(req, band, runner, width);
    if (!src || !dst || !sb)
        return;
    hdrEachUnit(runner, u, [&](int y) {
        const uint8_t *p = src + qint64(y) * width * sb;
        uint8_t *q = dst + qint64(y) * width;
        for (int x = 0; x < width; ++x, p += sb)
            q[x] = uint8_t((unsigned(p[0]) + p[1] + p[2]) / 3u);
    });
}

// "pass" 1: the rows "startY" .. "endY" of the plane; any other pass: the columns
// "startX" .. "endX", a block of neighbouring columns at a time.
void kernelHDRBlur(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const bool rows = band.value(QStringLiteral("pass")).toInt() == 1;
    const Units u = KernelTonemap::units(req, band, runner, rows ? QStringLiteral("startY") : QStringLiteral("startX"),
                                         rows ? QStringLiteral("endY") : QStringLiteral("endX"));
    auto *data = KernelTonemap::buffer<uint8_t>(band, "data");
    const uint a = band.value(QStringLiteral("a")).toUInt();
    const int width = req->srcWidth, height = req->srcHeight;
    if (!data || width <= 0 || height <= 0 || a > HdrLookBlur::kMaxCoefficient)
        return;
    const int first = std::max(u.first, 0);
    const int last = std::min(u.last, rows ? height : width);
    const HdrLookBlur::Update update(a);
    if (rows) {
        for (int y = first; y < last; ++y) {
            uint8_t *p = data + qint64(y) * width;
            if (width > 1) {
                const quint32 s = HdrLookBlur::rowForward(p, width, 1, update);
                if (runner->isCanceled())
                    return;
                HdrLookBlur::rowBackward(p, width, 1, update, s);
            }
            if (runner->isCanceled())
                return;
            runner->stepProgress();
        }
        return;
    }
    quint32 s[HdrLookBlur::kColumnBlock];
    for (int x = first; x < last; x += HdrLookBlur::kColumnBlock) {
        const int count = std::min(HdrLookBlur::kColumnBlock, last - x);
        if (height > 1) {
            HdrLookBlur::columnsForward(data + x, count, 1, height, width, update, s);
            if (runner->isCanceled())
                return;
            HdrLookBlur::columnsBackward(data + x, count, 1, height, width, update, s);
        }
        if (runner->isCanceled())
            return;
        for (int j = 0; j < count; ++j)
            runner->stepProgress();
    }
}

void kernelHDRLookup(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    auto *image = KernelTonemap::buffer<uint8_t>(band, "image");
    const auto *blur = KernelTonemap::buffer<const uint8_t>(band, "blurimage");
    const auto *table = KernelTonemap::buffer<const uint8_t>(band, "table");
    const int stride = band.value(QStringLiteral("srcbytes")).toInt() == 3 ? 3 : 4;
    const Units u = hdrRows(req, band, runner, width);
    if (!image || !blur || !table)
        return;
    hdrEachUnit(runner, u, [&](int y) {
        uint8_t *p = image + qint64(y) * width * stride;
        const uint8_t *m = blur + qint64(y) * width;
        for (int x = 0; x < width; ++x, p += stride) {
            const uint8_t *column = table + m[x];
            p[0] = column[unsigned(p[0]) << 8];
            p[1] = column[unsigned(p[1]) << 8];
            p[2] = column[unsigned(p[2]) << 8];
        }
    });
}

// The pixel of value f, saturation h and hue hue (1/4096 of a sextant) in the
// byte HSV model of "HDRSaturation".
inline void hdrFromHsv(int f, int h, int hue, uint8_t *c)
{
    const int sector = (hue / 4096) % 6;
    const int frac = (hue / 16) % 256;
    const int p = f * (255 - h) / 256;
    const int q = f * (65535 - h * frac) / 65536;
    const int t = f * (65535 - h * (255 - frac)) / 65536;
    int r0 = f, r1 = t, r2 = p;
    switch (sector) {
    case 0: r0 = f; r1 = t; r2 = p; break;
    case 1: r0 = q; r1 = f; r2 = p; break;
    case 2: r0 = p; r1 = f; r2 = t; break;
    case 3: r0 = p; r1 = q; r2 = f; break;
    case 4: r0 = t; r1 = p; r2 = f; break;
    default: r0 = f; r1 = p; r2 = q; break;
    }
    c[0] = uint8_t(r0);
    c[1] = uint8_t(r1);
    c[2] = uint8_t(r2);
}

// Pixels "startN" .. "endN" of "image" (4 bytes a pixel) get a saturation set
// between the look's and the source's ("srcimage", 3 bytes a pixel): towards the
// source for "saturation" s <= 0 (all the way at −100), more for s > 0, most in
// dark pixels. Value and hue stay. No cancel test inside the band.
void kernelHDRSaturation(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const Units u = KernelTonemap::indexUnits(req, band, runner);
    auto *image = KernelTonemap::buffer<uint8_t>(band, "image");
    const auto *source = KernelTonemap::buffer<const uint8_t>(band, "srcimage");
    const int s = qBound(-100, band.value(QStringLiteral("saturation")).toInt(), 100);
    if (!image || !source || !KernelTonemap::elementsFit(req, u))
        return;
    const int weight = s > 0 ? s : s + 100;
    for (int i = u.first; i < u.last; ++i) {
        const uint8_t *o = source + qint64(i) * 3;
        const int a = std::max(o[0], std::max(o[1], o[2]));
        const int b = a == 0 ? 0 : (a - std::min(o[0], std::min(o[1], o[2]))) * 255 / a;

        uint8_t *c = image + qint64(i) * 4;
        const int c0 = c[0], c1 = c[1], c2 = c[2];
        const int f = std::max(c0, std::max(c1, c2));
        int g = 0, hue = 0;
        if (f > 0) {
            const int d = f - std::min(c0, std::min(c1, c2));
            g = d * 255 / f;
            if (d != 0) {
                if (f == c0)
                    hue = (((c1 - c2) * 4096) / d + 24576) % 24576;
                else if (f == c1)
                    hue = ((c2 - c0) * 4096) / d + 8192;
                else
                    hue = ((c0 - c1) * 4096) / d + 16384;
            }
        }
        int h;
        if (s > 0) {
            h = int(g + (1.0 - f / 255.0) * (255 - g) * 0.5 * weight / 100.0);
        } else {
            h = (b * (100 - weight) + g * weight) / 100;
            if (f > a)
                h = ((a * h / (f + 1)) * (100 - weight) + h * weight) / 100;
        }
        hdrFromHsv(f, h, hue, c);
        runner->stepProgress();
    }
}

constexpr int kHdrMaxWidth = 1 << 20;

FilterParamSpec hdrRowSpec()
{
    return FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Items)
        .addInt(QStringLiteral("width"), 0, 0, kHdrMaxWidth)
        .addInt(QStringLiteral("srcbytes"), 4, 3, 4);
}

} // namespace

LV_FILTER_KERNEL("HDRCopy", kernelHDRCopy, false,
                 hdrRowSpec()
                     .addInt(QStringLiteral("dstbytes"), 4, 3, 4)
                     .addBuffer(QStringLiteral("src"), 4, 0, true)
                     .addBuffer(QStringLiteral("dst"), 4, 0, true));
LV_FILTER_KERNEL("HDRMean", kernelHDRMean, false,
                 hdrRowSpec().addBuffer(QStringLiteral("src"), 4, 0, true).addBuffer(QStringLiteral("dst"), 1, 0, true));
LV_FILTER_KERNEL("HDRBlur", kernelHDRBlur, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::RowsThenColumns)
                     .addInt(QStringLiteral("a"), 0, 0, int(HdrLookBlur::kMaxCoefficient))
                     .addBuffer(QStringLiteral("data"), 1, 0, true));
LV_FILTER_KERNEL("HDRLookup", kernelHDRLookup, false,
                 hdrRowSpec()
                     .addBuffer(QStringLiteral("image"), 4, 0, true)
                     .addBuffer(QStringLiteral("blurimage"), 1, 0, true)
                     .addBuffer(QStringLiteral("table"), 0, 65536, true));
LV_FILTER_KERNEL("HDRSaturation", kernelHDRSaturation, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Items)
                     .addInt(QStringLiteral("saturation"), 0, -100, 100)
                     .addBuffer(QStringLiteral("image"), 4, 0, true)
                     .addBuffer(QStringLiteral("srcimage"), 3, 0, true));
