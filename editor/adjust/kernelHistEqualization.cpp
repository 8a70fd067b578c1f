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
#include "KernelHsl.h"
#include "KernelShortcuts.h"
#include "KernelSimd.h"

#include <cstring>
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

// The lightness a distribution entry maps to.
inline int equalizedLightness(quint16 entry)
{
    const float t = float(entry / 10000.0) * 255.0f;
    return int(t + 0.5f);
}

// One pixel of the "apply" pass: its lightness through its bin's entry of the
// distribution row, its saturation scaled by gain when saturation is not 0.
inline uint32_t equalizedPixel(uint32_t p, const quint16 *distribution, int saturation, float gain)
{
    const int a = KernelBand::alphaOf(p);
    int hue, s, l;
    ColorUtil::RgbToHsl(KernelBand::redOf(p), KernelBand::greenOf(p), KernelBand::blueOf(p), hue, s, l);
    const int bin = qMin(int(float(l) * 0.5f), kBins - 1);
    const int lightness = equalizedLightness(distribution[bin]);
    if (saturation != 0)
        s = qBound(0, int(gain * float(s) + float(s)), 255);
    int r, g, b;
    ColorUtil::HslToRgb(hue, s, lightness, r, g, b);
    return KernelBand::clampedArgb(a, r, g, b);
}

// Pixels ahead of the group being worked whose entries are asked for on a row that
// reads its distributions first: the table is far larger than the caches, and the
// processor cannot foresee which bins the pixels pick.
constexpr int kEntriesAhead = 32;

// equalizedPixel on pixels first .. last - 1 of a row, eight at a time through
// KernelHsl's forms of the HSL conversions (the same steps, so the same bytes);
// entries[x - first] is the offset of pixel x's distribution in rowTable. With
// fetch, the entries kEntriesAhead pixels on are fetched beforehand.
LV_KERNEL_CLONES void equalizedRow(const uint32_t *src, uint32_t *dst, int first, int last, const quint16 *rowTable,
                                   const int *entries, int saturation, float gain, bool fetch, bool stream)
{
    using namespace KernelSimd;
    auto eight = [&](int x, bool toMemory) LV_KERNEL_LAMBDA {
        if (fetch && x + kEntriesAhead + 8 <= last) {
            v8u ahead;
            std::memcpy(&ahead, src + x + kEntriesAhead, sizeof ahead);
            const v8i r = v8i((ahead >> 16) & 255), g = v8i((ahead >> 8) & 255), b = v8i(ahead & 255);
            const v8i mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
            const v8i mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
            const v8i bin = (mx + mn + 1) >> 2;
            for (int j = 0; j < 8; ++j)
                __builtin_prefetch(rowTable + entries[x + kEntriesAhead - first + j] + bin[j]);
        }
        v8u p;
        std::memcpy(&p, src + x, sizeof p);
        v8i h, s, l;
        KernelHsl::rgbToHsl(v8i((p >> 16) & 255), v8i((p >> 8) & 255), v8i(p & 255), h, s, l);
        // Lightness 0..255: bins 0..127.
        const v8i bin = l >> 1;
        v8i entry;
        for (int j = 0; j < 8; ++j)
            entry[j] = rowTable[entries[x - first + j] + bin[j]];
        // The quotient in float is the double one rounded to float: double
        // rounding of a quotient of floats is harmless with 53 bits over 24.
        const v8f t = __builtin_convertvector(entry, v8f) / 10000.0f * 255.0f;
        const v8i lightness = __builtin_convertvector(t + 0.5f, v8i);
        if (saturation != 0) {
            const v8f fs = __builtin_convertvector(s, v8f);
            const v8i scaled = __builtin_convertvector(gain * fs + fs, v8i);
            s = scaled < 0 ? v8i{} : (scaled > 255 ? v8i{} + 255 : scaled);
        }
        v8i r, g, b;
        KernelHsl::hslToRgb(h, s, lightness, r, g, b);
        putEight(dst + x, packPremultiplied(v8i(p >> 24), r, g, b), toMemory);
    };
    int x = first;
    for (; x + 8 <= last; x += 8)
        eight(x, stream);
    if (x < last && last - first >= 8) {
        // The last eight again: the pixels before x come out as they did.
        eight(last - 8, false);
        return;
    }
    for (; x < last; ++x)
        dst[x] = equalizedPixel(src[x], rowTable + entries[x - first], saturation, gain);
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
    // The offset of each column's distribution within a row of the table (below
    // 2^31: the worker bounds the table).
    std::vector<int> entries(size_t(c.last - c.first));
    for (int x = c.first; x < c.last; ++x)
        entries[size_t(x - c.first)] = qMin(int(float(x) * sx), sw - 1) * kBins;
    const bool stream = KernelSimd::streamsResult(w, h);
    const bool lanes = KernelShortcuts::avx2();
    int previousRow = -1;
    forBandRows(c, h, runner, [&](int y) {
        const auto *src = reinterpret_cast<const uint32_t *>(req->src + qint64(y) * req->srcBytesPerLine);
        auto *dst = reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstBytesPerLine);
        const int row = qMin(int(float(y) * sy), sh - 1);
        const quint16 *rowTable = table + qint64(row) * sw * kBins;
        if (lanes) {
            equalizedRow(src, dst, c.first, c.last, rowTable, entries.data(), saturation, gain, row != previousRow,
                         stream);
            previousRow = row;
            return;
        }
        for (int x = c.first; x < c.last; ++x)
            dst[x] = equalizedPixel(src[x], rowTable + entries[size_t(x - c.first)], saturation, gain);
    });
    KernelSimd::endStream(stream);
}

// The entries of eight neighbouring pixels from histogram_get8's lanes (bin k of
// pixel j at cdf8[8 k + j]) to out, 128 a pixel: each int(F x 10000.0) in double,
// truncated, as the single columns store theirs. With stream (and out on a
// 16-byte boundary) around the caches.
LV_KERNEL_CLONES void storeEightDistributions(const float *cdf8, quint16 *out, bool stream)
{
    using namespace KernelSimd;
    typedef double v8d __attribute__((vector_size(64)));
    typedef int16_t v8s __attribute__((vector_size(16)));
    auto entries = [cdf8](int k) LV_KERNEL_LAMBDA {
        v8f f;
        std::memcpy(&f, cdf8 + 8 * k, sizeof f);
        // The low 16 bits of each int, as the conversion to quint16 keeps them.
        return __builtin_convertvector(__builtin_convertvector(__builtin_convertvector(f, v8d) * 10000.0, v8i), v8s);
    };
#if defined(__SSE2__)
    // Eight bins of the eight pixels at a time, turned from bins in lanes to
    // pixels in lanes by three rounds of interleaving; streamed, each pixel's
    // entries are written whole, line after line, from a copy.
    const bool streamed = stream && (reinterpret_cast<uintptr_t>(out) & 15) == 0;
    alignas(16) quint16 turned[8 * kBins];
    quint16 *to = streamed ? turned : out;
    for (int k = 0; k < kBins; k += 8) {
        __m128i w[8];
        for (int i = 0; i < 8; ++i)
            w[i] = __m128i(entries(k + i));
        __m128i t[8], u[8];
        for (int i = 0; i < 4; ++i) {
            t[2 * i] = _mm_unpacklo_epi16(w[2 * i], w[2 * i + 1]);
            t[2 * i + 1] = _mm_unpackhi_epi16(w[2 * i], w[2 * i + 1]);
        }
        for (int i = 0; i < 2; ++i) {
            u[4 * i] = _mm_unpacklo_epi32(t[4 * i], t[4 * i + 2]);
            u[4 * i + 1] = _mm_unpackhi_epi32(t[4 * i], t[4 * i + 2]);
            u[4 * i + 2] = _mm_unpacklo_epi32(t[4 * i + 1], t[4 * i + 3]);
            u[4 * i + 3] = _mm_unpackhi_epi32(t[4 * i + 1], t[4 * i + 3]);
        }
        for (int j = 0; j < 4; ++j) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to + (2 * j) * kBins + k), _mm_unpacklo_epi64(u[j], u[j + 4]));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to + (2 * j + 1) * kBins + k),
                             _mm_unpackhi_epi64(u[j], u[j + 4]));
        }
    }
    if (streamed) {
        for (int i = 0; i < 8 * kBins; i += 8)
            _mm_stream_si128(reinterpret_cast<__m128i *>(out + i),
                             _mm_load_si128(reinterpret_cast<const __m128i *>(turned + i)));
    }
#else
    Q_UNUSED(stream);
    for (int k = 0; k < kBins; ++k) {
        const v8s e = entries(k);
        for (int j = 0; j < 8; ++j)
            out[j * kBins + k] = quint16(e[j]);
    }
#endif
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
    // Eight columns at a time where the shortcuts run, their entries turned as
    // the single columns' are.
    int x = c.first;
    if (KernelShortcuts::avx2()) {
        alignas(32) float cdf8[8 * kBins];
        // The table is read again only by the "apply" pass.
        const bool stream = qint64(w) * h * kBins * 2 > KernelSimd::kStreamBytes;
        // A band wider than eight ends on its last eight columns, the ones before
        // written again as they were.
        while (x < c.last && c.last - c.first >= 8) {
            const int group = qMin(x, c.last - 8);
            for (int y = 0; y < h; ++y) {
                engine->histogram_get8(plane, cdf8, group, y, w, h);
                storeEightDistributions(cdf8, table + (qint64(y) * w + group) * kBins, stream);
            }
            for (; x < group + 8; ++x)
                runner->stepProgress();
            if (runner->isCanceled())
                break;
        }
        KernelSimd::endStream(stream);
        if (runner->isCanceled())
            return;
    }
    for (; x < c.last; ++x) {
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
