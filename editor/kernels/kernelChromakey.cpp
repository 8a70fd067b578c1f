#include "ColorUtil.h"
#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "KernelBand.h"
#include "KernelMask.h"

#include <cmath>

namespace {

// The pixel with all four channels scaled by f (0..1), each colour at most the new alpha.
inline uint32_t scaled(uint32_t p, double f)
{
    const double a = KernelBand::alphaOf(p) * f;
    auto colour = [a, f](int c) { return int(qMin(c * f, a)); };
    return uint32_t(int(a)) << 24 | uint32_t(colour(KernelBand::redOf(p))) << 16
           | uint32_t(colour(KernelBand::greenOf(p))) << 8 | uint32_t(colour(KernelBand::blueOf(p)));
}

// The weight of measure m in the soft range p0..p3: rising from p0 to p1, 1 from
// p1 to p2, falling from p2 to p3; 0 outside (and on an edge of no width).
struct Range
{
    float p[4] = {0, 0, 0, 0};

    float weight(float m) const
    {
        if (p[1] <= m && m <= p[2])
            return 1.0f;
        float w = 0.0f;
        if (p[0] <= m && m <= p[1])
            w = p[1] > p[0] ? (m - p[0]) / (p[1] - p[0]) : 0.0f;
        else if (p[2] <= m && m <= p[3])
            w = p[3] > p[2] ? 1.0f - (m - p[2]) / (p[3] - p[2]) : 0.0f;
        return w > 0.0f ? w : 0.0f;
    }
};

// Scales every pixel of the band by the factor that keep(x, y, pixel) returns (1 or
// more: unchanged) and marks the mask bitmap where the written pixel differs.
template <typename Keep>
void keyRows(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, Keep keep)
{
    KernelMask::markChangedRows(req, band, runner, [&](int x, int y, uint32_t p) {
        const double f = keep(x, y, p);
        return f < 1.0 ? scaled(p, f) : p;
    });
}

// Pixels whose hue lies in the range "hr0".."hr3" (degrees, which may run across
// 0) turn transparent; weak and dark colours less.
void kernelChromakey(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    Range range;
    const int hr0 = band.value(QStringLiteral("hr0")).toInt();
    range.p[0] = float(hr0);
    const QString names[3] = {QStringLiteral("hr1"), QStringLiteral("hr2"), QStringLiteral("hr3")};
    for (int i = 0; i < 3; ++i) {
        const int v = band.value(names[i]).toInt();
        range.p[i + 1] = float(v < hr0 ? v + 360 : v);
    }
    keyRows(req, band, runner, [&](int, int, uint32_t p) {
        const int r = KernelBand::redOf(p), g = KernelBand::greenOf(p), b = KernelBand::blueOf(p);
        int h, s, l;
        ColorUtil::RgbToHsl(r, g, b, h, s, l);
        if (h < 0)
            return 1.0;
        double P = range.weight(float(h < hr0 ? h + 360 : h));
        if (s <= 63)
            P = P * s / 64;
        const int v = qMax(r, qMax(g, b));
        if (v <= 63)
            P = P * v / 64;
        return 1.0 - P;
    });
}

// Pixels whose brightness (HSV value) lies in the range "hr0".."hr3", scaled from
// degrees to 0..255, turn transparent; bright coloured pixels are protected.
void kernelChromakeyBW(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    Range range;
    const QString names[4] = {QStringLiteral("hr0"), QStringLiteral("hr1"), QStringLiteral("hr2"),
                              QStringLiteral("hr3")};
    for (int i = 0; i < 4; ++i)
        range.p[i] = float(band.value(names[i]).toInt() * 255 / 360);
    keyRows(req, band, runner, [&](int, int, uint32_t p) {
        const int r = KernelBand::redOf(p), g = KernelBand::greenOf(p), b = KernelBand::blueOf(p);
        const int v = qMax(r, qMax(g, b));
        double P = range.weight(float(v));
        if (P > 0.0 && v > 64) {
            const int s = (v - qMin(r, qMin(g, b))) * 255 / v;
            if (s > 25)
                P = P * (1.0 - qMin((s - 25) / 64.0, 1.0));
        }
        return 1.0 - P;
    });
}

// ------------------------------------------------------------ distance kernels

using Distance = ColorUtil::LabDistance;

// The reference colour, the metric and the soft edge lo..hi of a distance kernel.
struct DistanceRule
{
    const float *lab = nullptr;
    qint64 width = 0;
    float L = 0, a = 0, b = 0;
    Distance metric = nullptr;
    double lo = 0, hi = 0;

    DistanceRule(const FilterThreadWorkerReq *req, const QVariantMap &band)
    {
        lab = static_cast<const float *>(band.value(QStringLiteral("labTable")).value<void *>());
        width = req->srcWidth;
        const uint color = band.value(QStringLiteral("color")).toUInt();
        ColorUtil::RgbToLab(int((color >> 16) & 255), int((color >> 8) & 255), int(color & 255), L, a, b);
        metric = ColorUtil::colorDistanceOfType(band.value(QStringLiteral("type")).toInt());
        const double t = band.value(QStringLiteral("tolerance")).toInt() * 0.33;
        const double e = band.value(QStringLiteral("feathering")).toInt() * (0.2 * t) / 100;
        hi = t + e;
        lo = t - e;
    }

    double distance(int x, int y) const
    {
        const float *t = lab + (qint64(y) * width + x) * 3;
        return std::abs(metric(L, a, b, t[0], t[1], t[2]));
    }

    // How much of the pixel stays at distance d: 1 at hi or beyond, 0 at lo or
    // below, linear between.
    double keep(double d) const
    {
        if (!(d < hi))
            return 1.0;
        if (d <= lo)
            return 0.0;
        return (d - lo) / (hi - lo);
    }
};

// The band's rows within the source, with progress started; the source pixels
// themselves are not needed.
KernelBand::Rows tableRows(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int startY = band.value(QStringLiteral("startY")).toInt();
    const int endY = band.value(QStringLiteral("endY")).toInt();
    runner->initProgress(req, startY, endY);
    KernelBand::Rows r;
    if (req->srcWidth > 0) {
        r.first = qMax(startY, 0);
        r.last = qMin(endY, req->srcHeight);
    }
    return r;
}

// Pixels near the reference colour turn transparent, with a linear edge of
// "feathering" percent of a fifth of the threshold on each side.
void kernelChromakeyDistance(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const DistanceRule rule(req, band);
    if (!rule.lab)
        return;
    keyRows(req, band, runner, [&](int x, int y, uint32_t) { return rule.keep(rule.distance(x, y)); });
}

// The distance rule on a selection mask: "dstMask" receives "mask" lowered where
// the pixel is near the reference colour; no byte rises.
void kernelChromakeyDistanceCut(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const DistanceRule rule(req, band);
    const int w = req->srcWidth;
    const KernelMask::Rows<uchar> in = KernelMask::bytes(band, QStringLiteral("mask"), w, req->srcHeight);
    const KernelMask::Rows<uchar> out = KernelMask::bytes(band, QStringLiteral("dstMask"), w, req->srcHeight);
    if (!rule.lab || !in || !out)
        return;
    const KernelBand::Rows rows = tableRows(req, band, runner);
    for (int y = rows.first; y < rows.last; ++y) {
        const uchar *m = in.row(y);
        uchar *o = out.row(y);
        for (int x = 0; x < w; ++x) {
            const double d = rule.distance(x, y);
            if (d < rule.hi) {
                const int keep = d <= rule.lo ? 0 : int((d - rule.lo) / (rule.hi - rule.lo) * 255);
                o[x] = uchar(qMin(int(m[x]), keep));
            } else {
                o[x] = m[x];
            }
        }
        runner->stepProgress();
    }
}

// The distance of every pixel to the reference colour, into "dTable".
void kernelLabDistance(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const DistanceRule rule(req, band);
    auto *table = static_cast<float *>(band.value(QStringLiteral("dTable")).value<void *>());
    if (!rule.lab || !table)
        return;
    const KernelBand::Rows rows = tableRows(req, band, runner);
    const qint64 w = req->srcWidth;
    for (int y = rows.first; y < rows.last; ++y) {
        float *row = table + qint64(y) * w;
        for (int x = 0; x < w; ++x)
            row[x] = float(rule.distance(x, y));
        runner->stepProgress();
    }
}

// Hue handles lie in 0..359; the brightness handles of the grey ramp keep the
// shape of the range beyond black and white, so they may lie outside 0..360.
FilterParamSpec rangeSpec()
{
    return FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("hr0"), 0, -720, 1080)
        .addInt(QStringLiteral("hr1"), 0, -720, 1080)
        .addInt(QStringLiteral("hr2"), 0, -720, 1080)
        .addInt(QStringLiteral("hr3"), 0, -720, 1080)
        .addPointer(QStringLiteral("maskBitmapPtr"), false);
}

// "type" 2..4 picks CIE94, CIEDE2000 and CMC, anything else CIE 1976 (5 stands for
// every larger value). Distances stay below 400, so a tolerance above 1200 keys
// everything.
FilterParamSpec distanceSpec()
{
    return FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addValue(QStringLiteral("color"), QMetaType::UInt, 0u)
        .addInt(QStringLiteral("type"), 1, 0, 5)
        .addBuffer(QStringLiteral("labTable"), 3 * int(sizeof(float)), 0, true);
}

FilterParamSpec thresholdSpec()
{
    return distanceSpec()
        .addInt(QStringLiteral("tolerance"), 0, 0, 1500)
        .addInt(QStringLiteral("feathering"), 0, 0, 100);
}

} // namespace

LV_FILTER_KERNEL("Chromakey", kernelChromakey, false, rangeSpec());
LV_FILTER_KERNEL("ChromakeyBW", kernelChromakeyBW, false, rangeSpec());
LV_FILTER_KERNEL("ChromakeyDistance", kernelChromakeyDistance, false,
                 thresholdSpec().addPointer(QStringLiteral("maskBitmapPtr"), false));
LV_FILTER_KERNEL("ChromakeyDistanceCut", kernelChromakeyDistanceCut, false,
                 thresholdSpec().addPointer(QStringLiteral("mask"), true).addPointer(QStringLiteral("dstMask"), true));
LV_FILTER_KERNEL("LabDistance", kernelLabDistance, false,
                 distanceSpec().addBuffer(QStringLiteral("dTable"), int(sizeof(float)), 0, true));
