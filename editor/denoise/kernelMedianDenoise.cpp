#include "FilterWeightedMedianEngine.h"

#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "KernelBand.h"
#include "KernelSimd.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// The median kernels of the noise reduction: a weighted median of one byte plane
// (joint histogram, necklace tables and balance counting box, the guide being the
// plane itself) and two sliding-histogram medians of premultiplied pixels over a
// square and over a diamond window. Each keeps its cost per pixel independent of
// the window's area.

namespace {

// Histogram counts are 16-bit: the largest windows that cannot overflow them.
constexpr int kMaxSquareRadius = 127;  // (2r + 1)^2 <= 65535
constexpr int kMaxDiamondRadius = 180; // 2r^2 + 2r + 1 <= 65535

// ---------------------------------------------------------------------------
// The median of one channel's window histogram, moved from its last position as
// pixels enter and leave: m is the median (-1: none yet), q the number of window
// values at or below m. The median is the smallest value whose cumulative count
// exceeds n / 2 (the upper middle of an even count).
struct Tracker
{
    uint16_t count[256];
    int m;
    int q;

    void add(int v)
    {
        ++count[v];
        if (v <= m)
            ++q;
    }
    void remove(int v)
    {
        --count[v];
        if (v <= m)
            --q;
    }
    // The smallest value whose cumulative count exceeds n / 2, from the last one.
    int median(int n)
    {
        const int J = n / 2;
        const int K = J + 1;
        if (m < 0) {
            int total = 0;
            for (int v = 0; v < 256; ++v) {
                total += count[v];
                if (total > J) {
                    m = v;
                    q = total;
                    return m;
                }
            }
            return m;
        }
        // At or above the rank: walk down while the value below still holds more
        // than half. Stopping at q = K without looking would keep a value whose
        // count has dropped to 0 above the true median.
        if (q >= K) {
            while (q - count[m] > J) {
                q -= count[m];
                if (--m < 0)
                    return m;
            }
            return m;
        }
        if (m >= 255) {
            m = -1;
            return m;
        }
        while (q <= J) {
            if (++m > 255) {
                m = -1;
                return m;
            }
            q += count[m];
        }
        return m;
    }
};

// The channels of a sliding histogram: alpha, red, green, blue (kChannels 4) or
// red, green, blue (3), with the window count.
template <int kChannels>
struct Window
{
    Tracker t[kChannels];
    int n;

    void clear()
    {
        std::memset(this, 0, sizeof *this);
    }
    void restart()
    {
        for (Tracker &c : t) {
            c.m = -1;
            c.q = 0;
        }
    }
    void add(uint32_t p)
    {
        if (kChannels == 4)
            t[0].add(int(p >> 24));
        t[kChannels - 3].add(int((p >> 16) & 255));
        t[kChannels - 2].add(int((p >> 8) & 255));
        t[kChannels - 1].add(int(p & 255));
        ++n;
    }
    void remove(uint32_t p)
    {
        if (kChannels == 4)
            t[0].remove(int(p >> 24));
        t[kChannels - 3].remove(int((p >> 16) & 255));
        t[kChannels - 2].remove(int((p >> 8) & 255));
        t[kChannels - 1].remove(int(p & 255));
        --n;
    }
    // A channel's median as a byte (an empty window gives 0).
    int median(int c)
    {
        const int m = t[c].median(n);
        return m < 0 ? 0 : m;
    }
};

// The radius of a window from "radius": the ceiling of its single-precision value.
int radiusOf(const QVariantMap &band, int maximum)
{
    const float r = band.value(QStringLiteral("radius")).toFloat();
    return std::isfinite(r) ? qBound(0, int(std::ceil(r)), maximum) : 0;
}

void kernelHistogramMedian(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const int r = radiusOf(band, kMaxSquareRadius);
    const int W = im.width, H = im.height;
    Window<4> base, work;
    base.clear();
    auto addColumns = [&](Window<4> &w, int y, bool add, int x0, int x1) {
        const uint32_t *row = im.srcRow(y);
        for (int x = x0; x <= x1; ++x)
            add ? w.add(row[x]) : w.remove(row[x]);
    };
    const int baseRight = qMin(r, W - 1);
    for (int y = qMax(rows.first - r, 0); y <= qMin(rows.first + r, H - 1); ++y)
        addColumns(base, y, true, 0, baseRight);
    for (int y = rows.first; y < rows.last; ++y) {
        std::memcpy(&work, &base, sizeof work);
        work.restart();
        const int y0 = qMax(y - r, 0), y1 = qMin(y + r, H - 1);
        uint32_t *out = im.dstRow(y);
        for (int x = 0; x < W; ++x) {
            const int a = work.median(0);
            out[x] = KernelBand::clampedArgb(a, work.median(1), work.median(2), work.median(3));
            const int in = x + r + 1, gone = x - r;
            for (int yy = y0; yy <= y1; ++yy) {
                const uint32_t *row = im.srcRow(yy);
                if (in < W)
                    work.add(row[in]);
                if (gone >= 0)
                    work.remove(row[gone]);
            }
        }
        runner->stepProgress();
        if (runner->isCanceled())
            return;
        if (y + r + 1 < H)
            addColumns(base, y + r + 1, true, 0, baseRight);
        if (y - r >= 0)
            addColumns(base, y - r, false, 0, baseRight);
    }
}

void kernelHistogramBilateral(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const int r = radiusOf(band, kMaxDiamondRadius);
    const int W = im.width, H = im.height;
    Window<3> work;
    for (int y = rows.first; y < rows.last; ++y) {
        work.clear();
        work.restart();
        const int dy0 = qMax(-r, -y), dy1 = qMin(r, H - 1 - y);
        for (int dy = dy0; dy <= dy1; ++dy) {
            const uint32_t *row = im.srcRow(y + dy);
            for (int x = 0; x <= qMin(r - std::abs(dy), W - 1); ++x)
                work.add(row[x]);
        }
        const uint32_t *src = im.srcRow(y);
        uint32_t *out = im.dstRow(y);
        for (int x = 0; x < W; ++x) {
            const int a = KernelBand::alphaOf(src[x]);
            out[x] = KernelBand::clampedArgb(a, work.median(0), work.median(1), work.median(2));
            for (int dy = dy0; dy <= dy1; ++dy) {
                const int e = r - std::abs(dy);
                const uint32_t *row = im.srcRow(y + dy);
                if (x + e + 1 < W)
                    work.add(row[x + e + 1]);
                if (x - e >= 0)
                    work.remove(row[x - e]);
            }
        }
        runner->stepProgress();
        if (runner->isCanceled())
            return;
    }
}

// ---------------------------------------------------------------------------
// The weighted median's working state. Since the guide is the plane itself only
// the diagonal cells H[v][v] of the joint histogram are ever filled, so each
// row v keeps two cells, column 0 (the sentinel) and column v, and its
// necklace, the ring of the row's non-empty cells through the sentinel, links
// those two slots: the whole state is a few kilobytes and stays in the first
// level cache. The walks go through the necklaces. The balance counting box is
// summed eight cells at a time over the blocks that hold the window's values
// (a bit per value says which), which costs less than following a ring of it.
struct WeightedMedianState
{
    int diag[256];                         // H[v][v]
    int ringNext[256][2], ringPrev[256][2]; // row v's ring: slot 0 column 0, slot 1 column v
    int box[256];
    uint64_t present[4]; // bit v: the window holds v
    int m = -1;

    void clear()
    {
        std::memset(diag, 0, sizeof diag);
        std::memset(present, 0, sizeof present);
        std::memset(ringNext, 0, sizeof ringNext);
        std::memset(ringPrev, 0, sizeof ringPrev);
        std::memset(box, 0, sizeof box);
        m = -1;
    }

    // Cell v into (or out of) the ring of row v, after the sentinel.
    void link(int v)
    {
        int *next = ringNext[v], *prev = ringPrev[v];
        next[1] = next[0];
        prev[1] = 0;
        prev[next[0]] = 1;
        next[0] = 1;
    }
    void unlink(int v)
    {
        int *next = ringNext[v], *prev = ringPrev[v];
        next[prev[1]] = next[1];
        prev[next[1]] = prev[1];
    }

    void changeBox(int g, int d)
    {
        box[g] += d;
    }
    void enter(int v, int d)
    {
        int &cell = diag[v];
        if (cell == 0) {
            present[v >> 6] |= uint64_t(1) << (v & 63);
            if (v != 0)
                link(v);
        }
        ++cell;
        changeBox(v, d);
    }
    void leave(int v)
    {
        int &cell = diag[v];
        if (--cell == 0) {
            present[v >> 6] &= ~(uint64_t(1) << (v & 63));
            if (v != 0)
                unlink(v);
        }
        changeBox(v, v <= m ? -1 : 1);
    }
    // Moves the cut over row v of the histogram: sign -1 takes its cells above
    // the cut, +1 below; returns their weight sum, doubled. The walk starts at
    // the sentinel, column 0, which holds a count only in row 0.
    float moveRow(int v, const float *w, int sign)
    {
        float sum = 0;
        int slot = 0;
        do {
            const int g = slot ? v : 0;
            const int h = slot || v == 0 ? diag[v] : 0;
            sum += 2 * h * w[g];
            changeBox(g, sign * 2 * h);
            slot = ringNext[v][slot];
        } while (slot != 0);
        return sum;
    }
    // The balance of the cut for a centre of weights w: the box counts times their
    // weights. Cells outside the box's necklace hold 0, so the sum runs over the
    // box eight lanes at a time, without following links.
    LV_KERNEL_INLINE float balanceOf(const float *w) const
    {
        // Only the blocks of 32 cells from the lowest value in the window to the
        // highest: the others hold zeros, so the sums are those of the whole box.
        // Four sums side by side, so that each addition need not wait for the last.
        int first = 0, last = 3;
        while (first < 3 && !present[first])
            ++first;
        while (last > first && !present[last])
            --last;
        const int lo = present[first] ? first * 64 + __builtin_ctzll(present[first]) : 0;
        const int hi = present[last] ? last * 64 + 63 - __builtin_clzll(present[last]) : 255;
        KernelSimd::v8f sums[4] = {};
        for (int g = lo & ~31; g <= hi; g += 32) {
            for (int k = 0; k < 4; ++k) {
                KernelSimd::v8i b;
                KernelSimd::v8f weights;
                std::memcpy(&b, box + g + 8 * k, sizeof b);
                std::memcpy(&weights, w + g + 8 * k, sizeof weights);
                sums[k] += __builtin_convertvector(b, KernelSimd::v8f) * weights;
            }
        }
        const KernelSimd::v8f lanes = (sums[0] + sums[1]) + (sums[2] + sums[3]);
        return ((lanes[0] + lanes[4]) + (lanes[2] + lanes[6])) + ((lanes[1] + lanes[5]) + (lanes[3] + lanes[7]));
    }
    // The weighted median for a centre of weights w.
    LV_KERNEL_INLINE int median(const float *w)
    {
        float balance = balanceOf(w);
        if (balance >= 0 && m > 0) {
            do {
                balance -= moveRow(m, w, -1);
                --m;
            } while (!(balance < 0) && m != 0);
        } else if (balance < 0) {
            while (m != 255 && balance < 0) {
                balance += moveRow(m + 1, w, 1);
                ++m;
            }
        }
        return balance < 0 ? m + 1 : m;
    }
};

// The columns first .. last - 1 of the plane, each from the top down; false at a cancel.
LV_KERNEL_CLONES bool medianColumnsOf(WeightedMedianState &s, const float *weights, const uchar *src, uchar *dst,
                                      int W, int H, int r, int first, int last, FilterThreadWorker *runner)
{
    for (int x = first; x < last; ++x) {
        s.clear();
        const int x0 = qMax(0, x - r), x1 = qMin(W - 1, x + r);
        for (int y = 0; y <= qMin(r, H - 1); ++y) {
            for (int xx = x0; xx <= x1; ++xx)
                s.enter(src[qint64(y) * W + xx], -1);
        }
        for (int y = 0; y < H; ++y) {
            const int f = src[qint64(y) * W + x];
            dst[qint64(y) * W + x] = uchar(qBound(0, s.median(weights + f * 256), 255));
            if (y + r + 1 < H) {
                const uchar *row = src + qint64(y + r + 1) * W;
                for (int xx = x0; xx <= x1; ++xx)
                    s.enter(row[xx], row[xx] <= s.m ? 1 : -1);
            }
            if (y - r >= 0) {
                const uchar *row = src + qint64(y - r) * W;
                for (int xx = x0; xx <= x1; ++xx)
                    s.leave(row[xx]);
            }
        }
        if (runner) {
            runner->stepProgress();
            if (runner->isCanceled())
                return false;
        }
    }
    return true;
}

void kernelWeightedMedian(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int startX = band.value(QStringLiteral("startX")).toInt();
    const int endX = band.value(QStringLiteral("endX")).toInt();
    const auto *weights = static_cast<const float *>(band.value(QStringLiteral("wMap")).value<void *>());
    const auto *src = static_cast<const uchar *>(band.value(QStringLiteral("src")).value<void *>());
    auto *dst = static_cast<uchar *>(band.value(QStringLiteral("dst")).value<void *>());
    const int r = qMax(0, band.value(QStringLiteral("radius")).toInt());
    const int W = req->srcWidth, H = req->srcHeight;
    runner->initProgress(req, startX, endX);
    if (!weights || !src || !dst || W <= 0 || H <= 0)
        return;
    weightedMedianColumns(weights, src, dst, W, H, r, qMax(startX, 0), qMin(endX, W), runner);
}

} // namespace

bool weightedMedianColumns(const float *wMap, const unsigned char *src, unsigned char *dst, int width, int height,
                           int radius, int first, int last, FilterThreadWorker *runner)
{
    if (!wMap || !src || !dst || width <= 0 || height <= 0)
        return true;
    WeightedMedianState s;
    return medianColumnsOf(s, wMap, src, dst, width, height, qMax(0, radius), qMax(first, 0), qMin(last, width),
                           runner);
}

LV_FILTER_KERNEL("WeightedMedian", kernelWeightedMedian, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Columns)
        .setPixelBytes(1)
        .addBuffer(QStringLiteral("wMap"), 0, 256 * 256 * int(sizeof(float)), true)
        .addBuffer(QStringLiteral("src"), 1, 0, true)
        .addBuffer(QStringLiteral("dst"), 1, 0, true)
        .addInt(QStringLiteral("radius"), 5, 0, 500));

LV_FILTER_KERNEL("HistogramMedian", kernelHistogramMedian, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addReal(QStringLiteral("radius"), 1, 0, kMaxSquareRadius));

LV_FILTER_KERNEL("HistogramBilateral", kernelHistogramBilateral, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addReal(QStringLiteral("radius"), 1, 0, kMaxDiamondRadius));
