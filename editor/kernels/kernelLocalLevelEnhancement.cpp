// "LocalLevelEnhancement": every colour channel of a pixel stretched between the
// low and high cut points of that channel in the square window around it, the
// cut points leaving out "threshold" percent of the window at each end.
//
// Row bands; the window reads rows and columns past the edges mirrored. Per row
// the window is built once and slid along the row. When the cut leaves out no
// pixel at all (the count v is 0, as at the tool's opening setting) the cut
// points are the window's minimum and maximum, found by separable minimum and
// maximum filters instead of histograms; both ways give the same result.

#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "KernelBand.h"
#include "KernelSimd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {
namespace locallevels {

// A window index outside 0 .. n - 1: negative ones first turned positive, then the
// far side folded back (n reads n - 1).
inline int mirrorIndex(int i, int n)
{
    if (i < 0)
        i = -i;
    if (i >= n)
        i = (2 * n - 1 - (i % (2 * n))) % n;
    return i;
}

// (n * kReciprocal[d]) >> 32 is n / d exactly for n below 2^16 and d 1 .. 255.
struct Reciprocals
{
    uint64_t m[256];
    Reciprocals()
    {
        m[0] = 0;
        for (int d = 1; d < 256; ++d)
            m[d] = ((uint64_t(1) << 32) + uint64_t(d) - 1) / uint64_t(d);
    }
};
const Reciprocals kReciprocals;

// A channel value q stretched between the cut points lo and hi; hi itself maps to
// 254. Left alone when the cut points coincide, cross or span the whole range.
LV_KERNEL_INLINE int stretch(int q, int lo, int hi)
{
    if (lo >= hi || (lo == 0 && hi == 255))
        return q;
    if (q < lo)
        return 0;
    if (q > hi)
        return 255;
    return int((uint64_t((q - lo) * 254) * kReciprocals.m[hi - lo]) >> 32);
}

LV_KERNEL_INLINE uint32_t stretchPixel(uint32_t p, const int lo[3], const int hi[3])
{
    const int a = KernelBand::alphaOf(p);
    return KernelBand::clampedArgb(a, stretch(KernelBand::redOf(p), lo[0], hi[0]),
                                   stretch(KernelBand::greenOf(p), lo[1], hi[1]),
                                   stretch(KernelBand::blueOf(p), lo[2], hi[2]));
}

// One channel's window histogram with its two cut points kept up to date as
// samples come and go: lo is the smallest bin whose count from bin 0 exceeds v,
// hi the largest whose count from bin 255 exceeds v.
struct Channel
{
    int count[256];
    int lo = 0;
    int below = 0; // samples in bins under lo
    int hi = 255;
    int above = 0; // samples in bins over hi

    void clear()
    {
        std::memset(count, 0, sizeof count);
        lo = 0;
        below = 0;
        hi = 255;
        above = 0;
    }
    LV_KERNEL_INLINE void add(int b)
    {
        ++count[b];
        below += b < lo;
        above += b > hi;
    }
    LV_KERNEL_INLINE void remove(int b)
    {
        --count[b];
        below -= b < lo;
        above -= b > hi;
    }
    // Moves the cut points to where the counts now put them.
    LV_KERNEL_INLINE void settle(int v)
    {
        while (below > v) {
            --lo;
            below -= count[lo];
        }
        while (lo < 255 && below + count[lo] <= v) {
            below += count[lo];
            ++lo;
        }
        while (above > v) {
            ++hi;
            above -= count[hi];
        }
        while (hi > 0 && above + count[hi] <= v) {
            above += count[hi];
            --hi;
        }
    }
};

struct Histograms
{
    Channel c[3];

    void clear()
    {
        for (Channel &ch : c)
            ch.clear();
    }
    LV_KERNEL_INLINE void add(uint32_t p)
    {
        c[0].add(KernelBand::redOf(p));
        c[1].add(KernelBand::greenOf(p));
        c[2].add(KernelBand::blueOf(p));
    }
    LV_KERNEL_INLINE void remove(uint32_t p)
    {
        c[0].remove(KernelBand::redOf(p));
        c[1].remove(KernelBand::greenOf(p));
        c[2].remove(KernelBand::blueOf(p));
    }
};

// The general case: histograms of the window, slid one column at a time.
void histogramRows(const KernelBand::Images &im, const KernelBand::Rows &rows, int r, int v,
                   FilterThreadWorker *runner)
{
    const int w = im.width;
    const int side = 2 * r + 1;
    // Mirrored columns of window positions -r - 1 .. w + r - 1.
    std::vector<int> columns(size_t(w + side));
    for (int i = 0; i < w + side; ++i)
        columns[size_t(i)] = mirrorIndex(i - r - 1, w);
    std::vector<const uint32_t *> windowRows(static_cast<size_t>(side));
    auto hist = std::make_unique<Histograms>();
    for (int y = rows.first; y < rows.last; ++y) {
        for (int k = 0; k < side; ++k)
            windowRows[size_t(k)] = im.srcRow(mirrorIndex(y - r + k, im.height));
        hist->clear();
        // The window centred on column -1.
        for (const uint32_t *row : windowRows)
            for (int i = 0; i < side; ++i)
                hist->add(row[columns[size_t(i)]]);
        uint32_t *out = im.dstRow(y);
        const uint32_t *src = im.srcRow(y);
        for (int x = 0; x < w; ++x) {
            const int leaving = columns[size_t(x)];
            const int entering = columns[size_t(x + side)];
            for (const uint32_t *row : windowRows) {
                hist->remove(row[leaving]);
                hist->add(row[entering]);
            }
            int lo[3], hi[3];
            for (int c = 0; c < 3; ++c) {
                hist->c[c].settle(v);
                lo[c] = hist->c[c].lo;
                hi[c] = hist->c[c].hi;
            }
            out[x] = stretchPixel(src[x], lo, hi);
        }
        runner->stepProgress();
    }
}

// Byte-wise minimum and maximum of 32-bit pixels, eight at a time: each channel
// on its own.
using v32b = uint8_t __attribute__((vector_size(32)));
constexpr int kLanePixels = 8;

// Loads and stores go through memcpy in the loops themselves: the AVX2 clone may
// hand no 256-bit vector to or from a helper of the baseline (clang refuses it).

// The minimum and maximum of every window of side pixels along padded (which has
// width + side - 1 pixels and room for a whole group more), a group of pixels at a
// time; minOut and maxOut get width pixels plus the rest of the last group.
LV_KERNEL_CLONES void windowMinMaxRow(const uint32_t *padded, int width, int side, uint32_t *minOut,
                                      uint32_t *maxOut)
{
    for (int x = 0; x < width; x += kLanePixels) {
        v32b lo;
        std::memcpy(&lo, padded + x, sizeof lo);
        v32b hi = lo;
        for (int k = 1; k < side; ++k) {
            v32b p;
            std::memcpy(&p, padded + x + k, sizeof p);
            lo = p < lo ? p : lo;
            hi = p > hi ? p : hi;
        }
        std::memcpy(minOut + x, &lo, sizeof lo);
        std::memcpy(maxOut + x, &hi, sizeof hi);
    }
}

// The minimum and maximum over side rows (minRows, maxRows), each width pixels.
LV_KERNEL_CLONES void columnMinMax(const uint32_t *const *minRows, const uint32_t *const *maxRows, int side,
                                   int width, uint32_t *minOut, uint32_t *maxOut)
{
    int x = 0;
    for (; x + kLanePixels <= width; x += kLanePixels) {
        v32b lo, hi;
        std::memcpy(&lo, minRows[0] + x, sizeof lo);
        std::memcpy(&hi, maxRows[0] + x, sizeof hi);
        for (int k = 1; k < side; ++k) {
            v32b a, b;
            std::memcpy(&a, minRows[k] + x, sizeof a);
            std::memcpy(&b, maxRows[k] + x, sizeof b);
            lo = a < lo ? a : lo;
            hi = b > hi ? b : hi;
        }
        std::memcpy(minOut + x, &lo, sizeof lo);
        std::memcpy(maxOut + x, &hi, sizeof hi);
    }
    for (; x < width; ++x) {
        uint32_t lo = minRows[0][x];
        uint32_t hi = maxRows[0][x];
        for (int k = 1; k < side; ++k) {
            uint32_t l = 0, h = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                l |= std::min((lo >> shift) & 255, (minRows[k][x] >> shift) & 255) << shift;
                h |= std::max((hi >> shift) & 255, (maxRows[k][x] >> shift) & 255) << shift;
            }
            lo = l;
            hi = h;
        }
        minOut[x] = lo;
        maxOut[x] = hi;
    }
}

// v = 0: the cut points are the window's extremes. The rows of the window,
// each filtered along the row once, are kept in a ring of side rows (padded to
// whole groups of pixels).
void extremeRows(const KernelBand::Images &im, const KernelBand::Rows &rows, int r, FilterThreadWorker *runner)
{
    const int w = im.width;
    const int side = 2 * r + 1;
    const size_t stride = size_t((w + kLanePixels - 1) / kLanePixels * kLanePixels);
    std::vector<uint32_t> ringMin(size_t(side) * stride);
    std::vector<uint32_t> ringMax(size_t(side) * stride);
    std::vector<uint32_t> padded(stride + size_t(side));
    std::vector<int> columns(size_t(w + side - 1));
    for (int i = 0; i < w + side - 1; ++i)
        columns[size_t(i)] = mirrorIndex(i - r, w);
    // Window row j of the band (source row first - r + j, mirrored) into its ring slot.
    auto filterRow = [&](int j) {
        const uint32_t *src = im.srcRow(mirrorIndex(rows.first - r + j, im.height));
        for (int i = 0; i < w + side - 1; ++i)
            padded[size_t(i)] = src[columns[size_t(i)]];
        const size_t slot = size_t(j % side) * stride;
        windowMinMaxRow(padded.data(), w, side, ringMin.data() + slot, ringMax.data() + slot);
    };
    for (int j = 0; j < side - 1; ++j)
        filterRow(j);
    std::vector<const uint32_t *> minRows(static_cast<size_t>(side));
    std::vector<const uint32_t *> maxRows(static_cast<size_t>(side));
    std::vector<uint32_t> lows(static_cast<size_t>(w));
    std::vector<uint32_t> highs(static_cast<size_t>(w));
    for (int y = rows.first; y < rows.last; ++y) {
        const int j0 = y - rows.first;
        filterRow(j0 + side - 1);
        for (int k = 0; k < side; ++k) {
            const size_t slot = size_t((j0 + k) % side) * stride;
            minRows[size_t(k)] = ringMin.data() + slot;
            maxRows[size_t(k)] = ringMax.data() + slot;
        }
        columnMinMax(minRows.data(), maxRows.data(), side, w, lows.data(), highs.data());
        const uint32_t *src = im.srcRow(y);
        uint32_t *out = im.dstRow(y);
        for (int x = 0; x < w; ++x) {
            const uint32_t l = lows[size_t(x)];
            const uint32_t h = highs[size_t(x)];
            const int lo[3] = {KernelBand::redOf(l), KernelBand::greenOf(l), KernelBand::blueOf(l)};
            const int hi[3] = {KernelBand::redOf(h), KernelBand::greenOf(h), KernelBand::blueOf(h)};
            out[x] = stretchPixel(src[x], lo, hi);
        }
        runner->stepProgress();
    }
}

} // namespace locallevels

// A local levels stretch of each colour channel: "radius" (0 means 10) is the
// window's half side, "threshold" the percent of the window cut at each end.
void kernelLocalLevelEnhancement(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const double threshold = band.value(QStringLiteral("threshold")).toDouble();
    const double t = threshold > 0.0 ? qMin(threshold, 30.0) : 0.0;
    int r = band.value(QStringLiteral("radius")).toInt();
    if (r <= 0)
        r = 10;
    const double side = 2.0 * r + 1.0;
    const int v = int(std::round(t * side * side / 100.0));
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    if (v == 0)
        locallevels::extremeRows(im, rows, r, runner);
    else
        locallevels::histogramRows(im, rows, r, v, runner);
}

} // namespace

LV_FILTER_KERNEL("LocalLevelEnhancement", kernelLocalLevelEnhancement, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Rows)
                     .setPixelBytes(4)
                     .addReal(QStringLiteral("threshold"), 0.1, 0, 30)
                     .addInt(QStringLiteral("radius"), 10, 0, 200));
