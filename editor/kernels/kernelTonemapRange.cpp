#include "KernelSimd.h"
#include "KernelTonemap.h"

#include <algorithm>
#include <cstdint>

// The range of the colour channels of 32-bit pixels and its stretch to 0 .. 255:
// the smallest and largest red, green or blue byte of the source (alpha left
// out), merged once per band, and the destination's colour channels mapped from
// a minimum-maximum range in place, each held at its pixel's alpha.

namespace KernelTonemap {

namespace {

// The rows startY .. endY - 1 of the band within rows 0 .. limit - 1, the band's
// progress started.
Units pixelRows(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, int limit)
{
    Units u = units(req, band, runner, QStringLiteral("startY"), QStringLiteral("endY"));
    u.first = std::max(u.first, 0);
    u.last = std::min(u.last, limit);
    return u;
}

LV_KERNEL_CLONES void rangeOfRow(const uint32_t *row, int width, int &lo, int &hi)
{
    uint32_t l = uint32_t(lo), h = uint32_t(hi);
    for (int x = 0; x < width; ++x) {
        const uint32_t p = row[x];
        const uint32_t r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
        l = std::min(l, std::min(r, std::min(g, b)));
        h = std::max(h, std::max(r, std::max(g, b)));
    }
    lo = int(l);
    hi = int(h);
}

LV_KERNEL_CLONES void stretchRow(uint32_t *row, int width, const uint8_t *lut)
{
    for (int x = 0; x < width; ++x) {
        const uint32_t p = row[x];
        const uint32_t a = p >> 24;
        const uint32_t r = std::min(uint32_t(lut[(p >> 16) & 255]), a);
        const uint32_t g = std::min(uint32_t(lut[(p >> 8) & 255]), a);
        const uint32_t b = std::min(uint32_t(lut[p & 255]), a);
        row[x] = (p & 0xff000000u) | r << 16 | g << 8 | b;
    }
}

} // namespace

void kernelTonemapMinmaxRGB(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    int *min = buffer<int>(band, "min");
    int *max = buffer<int>(band, "max");
    const Units u = pixelRows(req, band, runner, req->srcHeight);
    if (!min || !max || !req->src || req->srcWidth <= 0 || u.first >= u.last)
        return;
    const uint32_t *src = reinterpret_cast<const uint32_t *>(req->src);
    const int width = req->srcWidth;
    int lo = 255, hi = 0;
    eachUnit(runner, u, false, [&](int y) { rangeOfRow(src + qint64(y) * width, width, lo, hi); });
    merge(runner, [&] {
        *min = std::min(*min, lo);
        *max = std::max(*max, hi);
    });
}

void kernelTonemapNormalizeRGB(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int min = band.value(QStringLiteral("min")).toInt();
    const int max = band.value(QStringLiteral("max")).toInt();
    const float range = float(max) - float(min);
    // An empty range changes nothing.
    if (!(range > 0.0f) || !req->dst || req->dstWidth <= 0)
        return;
    const Units u = pixelRows(req, band, runner, req->dstHeight);
    if (u.first >= u.last)
        return;
    // Every level's stretched value, (level − min) / range in single precision
    // times 255 in double, truncated; a level below min (outside the range the
    // minimum gave) is held at 0 and one above max at 255.
    uint8_t lut[256];
    for (int level = 0; level < 256; ++level) {
        const double v = double((float(level) - float(min)) / range) * 255.0;
        lut[level] = uint8_t(v <= 0.0 ? 0 : v >= 255.0 ? 255 : int(v));
    }
    uint32_t *dst = reinterpret_cast<uint32_t *>(req->dst);
    const int width = req->dstWidth;
    eachUnit(runner, u, false, [&](int y) { stretchRow(dst + qint64(y) * width, width, lut); });
}

} // namespace KernelTonemap
