#include "KernelBand.h"
#include "KernelSimd.h"
#include "KernelTonemap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// The range of the colour channels of 32-bit pixels and its stretch to 0 .. 255:
// the smallest and largest red, green or blue byte of the source (alpha left
// out), merged once per band, and the destination's colour channels mapped from
// a minimum-maximum range in place, each held at its pixel's alpha (a level
// below the minimum at 0: outside the range the minimum gave).

namespace KernelTonemap {

namespace {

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

// The stretch of a channel level: (level − min) / range in single precision,
// times 255 in double, truncated, held within 0 .. 255 and at the alpha.
LV_KERNEL_CLONES void stretchRow(uint32_t *row, int width, int min, float range)
{
    using KernelSimd::v8f;
    using KernelSimd::v8i;
    using KernelSimd::v8u;
    typedef double v8d __attribute__((vector_size(64)));
    const v8i lowest = {min, min, min, min, min, min, min, min};
    const v8f by = {range, range, range, range, range, range, range, range};
    const v8i zero = {0, 0, 0, 0, 0, 0, 0, 0};
    const v8i top = {255, 255, 255, 255, 255, 255, 255, 255};
    // Vectors in and out by reference: a 256-bit value handed to or returned from
    // a function changes its ABI where AVX is not enabled for it.
    auto stretch = [&](const v8u &level, const v8i &alpha, v8u &out) {
        const v8f f = __builtin_convertvector(__builtin_convertvector(level, v8i) - lowest, v8f) / by;
        v8i v = __builtin_convertvector(__builtin_convertvector(f, v8d) * 255.0, v8i);
        v = v < zero ? zero : v;
        v = v > top ? top : v;
        out = __builtin_convertvector(v < alpha ? v : alpha, v8u);
    };
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        v8u p;
        std::memcpy(&p, row + x, sizeof p);
        const v8i a = __builtin_convertvector(p >> 24, v8i);
        v8u r, g, b;
        stretch((p >> 16) & 255, a, r);
        stretch((p >> 8) & 255, a, g);
        stretch(p & 255, a, b);
        const v8u out = (p & 0xff000000u) | r << 16 | g << 8 | b;
        std::memcpy(row + x, &out, sizeof out);
    }
    for (; x < width; ++x) {
        const uint32_t p = row[x];
        const int a = int(p >> 24);
        auto one = [&](uint32_t level) {
            const double v = double((float(int(level) - min)) / range) * 255.0;
            return uint32_t(std::min(v <= 0.0 ? 0 : v >= 255.0 ? 255 : int(v), a));
        };
        row[x] = (p & 0xff000000u) | one((p >> 16) & 255) << 16 | one((p >> 8) & 255) << 8 | one(p & 255);
    }
}

} // namespace

void kernelTonemapMinmaxRGB(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    int *min = buffer<int>(band, "min");
    int *max = buffer<int>(band, "max");
    if (!min || !max || !req->src || req->srcWidth <= 0) {
        runner->initProgress(req, 0, 0);
        return;
    }
    const uint32_t *src = reinterpret_cast<const uint32_t *>(req->src);
    const int width = req->srcWidth;
    int lo = 255, hi = 0;
    // Rows taken as the threads come free; the band folds in the rows it did.
    KernelBand::eachFreeRow(req, band, runner, false,
                            [&](int y) { rangeOfRow(src + qint64(y) * width, width, lo, hi); });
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
    uint32_t *dst = reinterpret_cast<uint32_t *>(req->dst);
    const int width = req->dstWidth;
    KernelBand::eachFreeRow(req, band, runner, true,
                            [&](int y) { stretchRow(dst + qint64(y) * width, width, min, range); });
}

} // namespace KernelTonemap
