// The passes of the local histogram equalization, over column bands of the
// request's source ("startX" .. "endX"): "HistEqualization" takes the lightness
// plane of the reduced image (mode "prehist") and maps the full-size image's
// lightness through the distribution table (mode "apply"); "HistEqualizationCPU"
// fills that table, 128 entries a reduced pixel, by sliding a window histogram
// down each column (mode "calc"). Any other mode does nothing.

#include "ColorUtil.h"
#include "FilterHistogramEqualizationEngine.h"
#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "KernelBand.h"

#include <memory>
#include <vector>

namespace {
namespace histequalization {

constexpr int kBins = 128;

template <typename T>
T *pointerKey(const QVariantMap &band, const char *key)
{
    return static_cast<T *>(band.value(QLatin1String(key)).value<void *>());
}

// The band's columns within the source, its progress started (one step a column).
struct Columns
{
    int first = 0;
    int last = 0;
};

Columns columnsOf(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int startX = band.value(QStringLiteral("startX")).toInt();
    const int endX = band.value(QStringLiteral("endX")).toInt();
    runner->initProgress(req, startX, endX);
    Columns c;
    if (endX <= startX || !req->src || req->srcWidth <= 0 || req->srcHeight <= 0)
        return c;
    c.first = qMax(startX, 0);
    c.last = qMin(endX, req->srcWidth);
    return c;
}

// Walks the band's columns row by row (rows of the source are contiguous), with
// one progress step for each column's worth of pixels done; false when cancelled.
template <typename Row>
bool forBandRows(const Columns &c, int height, FilterThreadWorker *runner, Row row)
{
    const qint64 columns = c.last - c.first;
    qint64 stepped = 0;
    for (int y = 0; y < height; ++y) {
        row(y);
        const qint64 due = (y + 1) * columns / height;
        for (; stepped < due; ++stepped)
            runner->stepProgress();
        if (runner->isCanceled())
            return false;
    }
    return true;
}

void lightnessPlane(FilterThreadWorkerReq *req, const Columns &c, short *plane, FilterThreadWorker *runner)
{
    const int w = req->srcWidth;
    forBandRows(c, req->srcHeight, runner, [&](int y) {
        const auto *src = reinterpret_cast<const uint32_t *>(req->src + qint64(y) * req->srcBytesPerLine);
        short *out = plane + qint64(y) * w;
        for (int x = c.first; x < c.last; ++x) {
            const uint32_t p = src[x];
            out[x] = short(ColorUtil::RgbToHsl_Luminance(KernelBand::redOf(p), KernelBand::greenOf(p),
                                                         KernelBand::blueOf(p)));
        }
    });
}

void applyTable(FilterThreadWorkerReq *req, const QVariantMap &band, const Columns &c, const quint16 *table,
                FilterThreadWorker *runner)
{
    const int w = req->srcWidth;
    const int h = req->srcHeight;
    // The reduced plane is never larger than the image it was made from.
    const int sw = qBound(1, band.value(QStringLiteral("srcdatawidth")).toInt(), w);
    const int sh = qBound(1, band.value(QStringLiteral("srcdataheight")).toInt(), h);
    const int saturation = band.value(QStringLiteral("saturation")).toInt();
    const float sx = float(sw) / float(w);
    const float sy = float(sh) / float(h);
    const float gain = float(saturation) / 100.0f;
    std::vector<int> reducedColumn(size_t(c.last - c.first));
    for (int x = c.first; x < c.last; ++x)
        reducedColumn[size_t(x - c.first)] = qMin(int(float(x) * sx), sw - 1);
    forBandRows(c, h, runner, [&](int y) {
        const auto *src = reinterpret_cast<const uint32_t *>(req->src + qint64(y) * req->srcBytesPerLine);
        auto *dst = reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstBytesPerLine);
        const int row = qMin(int(float(y) * sy), sh - 1);
        const quint16 *rowTable = table + qint64(row) * sw * kBins;
        for (int x = c.first; x < c.last; ++x) {
            const uint32_t p = src[x];
            const int a = KernelBand::alphaOf(p);
            int hue, s, l;
            ColorUtil::RgbToHsl(KernelBand::redOf(p), KernelBand::greenOf(p), KernelBand::blueOf(p), hue, s, l);
            const int bin = qMin(int(float(l) * 0.5f), kBins - 1);
            const quint16 entry = rowTable[qint64(reducedColumn[size_t(x - c.first)]) * kBins + bin];
            const float t = float(entry / 10000.0) * 255.0f;
            const int lightness = int(t + 0.5f);
            if (saturation != 0)
                s = qBound(0, int(gain * float(s) + float(s)), 255);
            int r, g, b;
            ColorUtil::HslToRgb(hue, s, lightness, r, g, b);
            dst[x] = KernelBand::clampedArgb(a, r, g, b);
        }
    });
}

} // namespace histequalization

void kernelHistEqualization(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    using namespace histequalization;
    const QString mode = band.value(QStringLiteral("mode")).toString();
    const bool prehist = mode == QLatin1String("prehist");
    if (!prehist && mode != QLatin1String("apply"))
        return;
    const Columns c = columnsOf(req, band, runner);
    if (c.first >= c.last)
        return;
    if (prehist) {
        if (short *plane = pointerKey<short>(band, "srcdata"))
            lightnessPlane(req, c, plane, runner);
        return;
    }
    const auto *table = pointerKey<const quint16>(band, "histdata");
    if (table && req->dst && req->dstWidth == req->srcWidth && req->dstHeight == req->srcHeight)
        applyTable(req, band, c, table, runner);
}

// Each column of the band, top to bottom, through one engine of the band's own.
void kernelHistEqualizationCPU(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    using namespace histequalization;
    if (band.value(QStringLiteral("mode")).toString() != QLatin1String("calc"))
        return;
    const Columns c = columnsOf(req, band, runner);
    const auto *plane = pointerKey<const short>(band, "srcdata");
    auto *table = pointerKey<quint16>(band, "histdata");
    if (c.first >= c.last || !plane || !table)
        return;
    const int w = req->srcWidth;
    const int h = req->srcHeight;
    auto engine = std::make_unique<FilterHistogramEqualizationEngine>();
    engine->setParam(kBins, band.value(QStringLiteral("cliplevel")).toFloat(),
                     band.value(QStringLiteral("windowsize")).toInt());
    float cdf[kBins];
    for (int x = c.first; x < c.last; ++x) {
        for (int y = 0; y < h; ++y) {
            engine->histogram_get(plane, cdf, x, y, w, h);
            quint16 *out = table + (qint64(y) * w + x) * kBins;
            for (int k = 0; k < kBins; ++k)
                out[k] = quint16(int(double(cdf[k]) * 10000.0));
        }
        runner->stepProgress();
        if (runner->isCanceled())
            return;
    }
}

FilterParamSpec histEqualizationSpec(const QString &mode)
{
    return FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Columns)
        .setPixelBytes(4)
        .addText(QStringLiteral("mode"), mode)
        .addBuffer(QStringLiteral("srcdata"), 2, 0, false)
        .addBuffer(QStringLiteral("histdata"), 2 * histequalization::kBins, 0, false);
}

} // namespace

LV_FILTER_KERNEL("HistEqualization", kernelHistEqualization, false,
                 histEqualizationSpec(QStringLiteral("apply"))
                     .addInt(QStringLiteral("srcdatawidth"), 1, 1, 1 << 20)
                     .addInt(QStringLiteral("srcdataheight"), 1, 1, 1 << 20)
                     .addInt(QStringLiteral("saturation"), 0, -100, 100));
LV_FILTER_KERNEL("HistEqualizationCPU", kernelHistEqualizationCPU, false,
                 histEqualizationSpec(QStringLiteral("calc"))
                     .addReal(QStringLiteral("cliplevel"), 0, 0, 1)
                     .addInt(QStringLiteral("windowsize"), 1, 1, 1024));
