#include "FilterWeightedMedianEngine.h"

#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "KernelBand.h"
#include "KernelSimd.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// The median kernels of the noise reduction: a weighted median of one byte plane
// (a signed count per value on either side of a moving cut, the guide being the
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
// The weighted median of one column: the window's count of each value and the
// cut m, the values at or below which lie on its lower side. The balance of the
// cut is the sum of the counts times their weights, those at or below the cut
// added and those above taken away. The counts do not depend on the cut, so a
// column's next rows can enter while its median is still being found.
struct WeightedMedianState
{
    alignas(32) int count[256];
    int m = -1;

    void clear()
    {
        std::memset(count, 0, sizeof count);
        m = -1;
    }
    // The weight of value v's count, doubled, that moving the cut over v adds to
    // (or takes from) the balance, as the sum 0 + 2 * 0 * w[0] + 2 * count * w[v]
    // (the second term only for a value in the window, and for v = 0 the first
    // term holds the count), so that weights that are not finite give what that
    // sum gives; zero is 0 + 0 * w[0].
    LV_KERNEL_INLINE float weightOf(int v, const float *w, float zero) const
    {
        const int c = count[v];
        if (v == 0)
            return 0.0f + float(2 * c) * w[0];
        return c ? zero + float(2 * c) * w[v] : zero;
    }
    // The balance of the cut for a centre of weights w, summed eight lanes at a
    // time over the blocks of 32 values first .. last, those from the lowest value
    // in the window to the highest (the others hold zeros), four sums side by side
    // so that each addition need not wait for the last.
    LV_KERNEL_INLINE float balanceOf(const float *w, int first, int last) const
    {
        const KernelSimd::v8i lane = {0, 1, 2, 3, 4, 5, 6, 7};
        const KernelSimd::v8i cut = lane * 0 + m;
        KernelSimd::v8f sums[4] = {};
        for (int g = first * 32; g <= last * 32; g += 32) {
            for (int k = 0; k < 4; ++k) {
                KernelSimd::v8i c;
                KernelSimd::v8f weights;
                std::memcpy(&c, count + g + 8 * k, sizeof c);
                std::memcpy(&weights, w + g + 8 * k, sizeof weights);
                const KernelSimd::v8i side = lane + (g + 8 * k) <= cut ? c : -c;
                sums[k] += __builtin_convertvector(side, KernelSimd::v8f) * weights;
            }
        }
        const KernelSimd::v8f lanes = (sums[0] + sums[1]) + (sums[2] + sums[3]);
        return ((lanes[0] + lanes[4]) + (lanes[2] + lanes[6])) + ((lanes[1] + lanes[5]) + (lanes[3] + lanes[7]));
    }
    // The weighted median for a centre of weights w, the window's values lying in
    // the blocks first .. last: the cut walks from the last median down while the
    // balance is not negative, or up while it is. Most walks are a step or two:
    // away from the ends the first four steps either way are taken without a
    // branch, the weights of the eight values around the cut side by side, and
    // the walk that the balance's sign chooses goes on only if it has not stopped.
    LV_KERNEL_INLINE int median(const float *w, int first, int last)
    {
        const float zero = 0.0f + 0.0f * w[0];
        float balance = balanceOf(w, first, last);
        if (m >= 3 && m <= 251) {
            KernelSimd::v8i c;
            KernelSimd::v8f weights;
            std::memcpy(&c, count + m - 3, sizeof c);
            std::memcpy(&weights, w + m - 3, sizeof weights);
            KernelSimd::v8f none = {};
            none += zero;
            const KernelSimd::v8f twice = __builtin_convertvector(c + c, KernelSimd::v8f);
            const KernelSimd::v8f step = c != 0 ? none + twice * weights : none;
            // path[k]: the balance after k steps down, path[5 + k] after k up.
            float path[10];
            path[0] = path[5] = balance;
            for (int k = 1; k <= 4; ++k) {
                path[k] = path[k - 1] - step[4 - k];
                path[5 + k] = path[4 + k] + step[3 + k];
            }
            unsigned downStops = 16, upStops = 16;
            for (int k = 1; k <= 4; ++k) {
                downStops |= unsigned(path[k] < 0 || m == k) << (k - 1);
                upStops |= unsigned(!(path[5 + k] < 0) || m + k == 255) << (k - 1);
            }
            const int downSteps = __builtin_ctz(downStops) + 1, upSteps = __builtin_ctz(upStops) + 1;
            const int goesDown = balance >= 0, goesUp = balance < 0;
            if (!((goesDown & (downSteps > 4)) | (goesUp & (upSteps > 4)))) {
                const float end = path[goesDown * downSteps + goesUp * (5 + upSteps)];
                m += goesUp * upSteps - goesDown * downSteps;
                return end < 0 ? m + 1 : m;
            }
            m += goesDown ? -4 : 4;
            balance = path[goesDown ? 4 : 9];
            if (goesDown) {
                while (!(balance < 0) && m != 0) {
                    balance -= weightOf(m, w, zero);
                    --m;
                }
            } else {
                while (m != 255 && balance < 0) {
                    balance += weightOf(m + 1, w, zero);
                    ++m;
                }
            }
            return balance < 0 ? m + 1 : m;
        }
        if (balance >= 0 && m > 0) {
            do {
                balance -= weightOf(m, w, zero);
                --m;
            } while (!(balance < 0) && m != 0);
        } else if (balance < 0) {
            while (m != 255 && balance < 0) {
                balance += weightOf(m + 1, w, zero);
                ++m;
            }
        }
        return balance < 0 ? m + 1 : m;
    }
};

typedef uint8_t ByteLanes __attribute__((vector_size(16)));

// The columns first .. last - 1 of the plane, each from the top down, sixteen
// side by side row by row; false at a cancel. Each row that enters the windows
// leaves its least and greatest value over each column's window width in a ring
// of the window's rows, whose least and greatest give the blocks the balance
// sums over.
LV_KERNEL_CLONES bool medianColumnsOf(const float *weights, const uchar *src, uchar *dst, int W, int H, int r,
                                      int first, int last, FilterThreadWorker *runner)
{
    constexpr int kLanes = int(sizeof(ByteLanes));
    const int span = 2 * r + 1;
    std::vector<WeightedMedianState> states(kLanes);
    std::vector<ByteLanes> least(static_cast<size_t>(span)), greatest(static_cast<size_t>(span));
    std::vector<uchar> padded(static_cast<size_t>(kLanes + 2 * r));
    ByteLanes none = {};
    none -= 1;
    for (int x = first; x < last; x += kLanes) {
        const int n = qMin(kLanes, last - x);
        for (int j = 0; j < n; ++j)
            states[size_t(j)].clear();
        std::fill(least.begin(), least.end(), none);
        std::fill(greatest.begin(), greatest.end(), ByteLanes{});
        // Row y into (or out of) the windows of the n columns.
        auto move = [&](int y, bool enter) LV_KERNEL_LAMBDA {
            const uchar *row = src + qint64(y) * W;
            ByteLanes &low = least[size_t(y % span)], &high = greatest[size_t(y % span)];
            if (enter) {
                for (int i = 0; i < kLanes + 2 * r; ++i)
                    padded[size_t(i)] = row[qBound(0, x - r + i, W - 1)];
                ByteLanes lo, hi;
                std::memcpy(&lo, padded.data(), sizeof lo);
                hi = lo;
                for (int i = 1; i < span; ++i) {
                    ByteLanes b;
                    std::memcpy(&b, padded.data() + i, sizeof b);
                    lo = b < lo ? b : lo;
                    hi = b > hi ? b : hi;
                }
                low = lo;
                high = hi;
            } else {
                low = none;
                high = ByteLanes{};
            }
            for (int j = 0; j < n; ++j) {
                int *count = states[size_t(j)].count;
                const int x1 = qMin(W - 1, x + j + r);
                for (int xx = qMax(0, x + j - r); xx <= x1; ++xx)
                    count[row[xx]] += enter ? 1 : -1;
            }
        };
        for (int y = 0; y <= qMin(r, H - 1); ++y)
            move(y, true);
        for (int y = 0; y < H; ++y) {
            ByteLanes lo = least[0], hi = greatest[0];
            for (int i = 1; i < span; ++i) {
                lo = least[size_t(i)] < lo ? least[size_t(i)] : lo;
                hi = greatest[size_t(i)] > hi ? greatest[size_t(i)] : hi;
            }
            const uchar *centre = src + qint64(y) * W + x;
            uchar *out = dst + qint64(y) * W + x;
            for (int j = 0; j < n; ++j) {
                const int v = states[size_t(j)].median(weights + centre[j] * 256, lo[j] >> 5, hi[j] >> 5);
                out[j] = uchar(qBound(0, v, 255));
            }
            // Out first: the row that enters takes the ring slot of the one that leaves.
            if (y - r >= 0)
                move(y - r, false);
            if (y + r + 1 < H)
                move(y + r + 1, true);
        }
        if (runner) {
            for (int j = 0; j < n; ++j)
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
    return medianColumnsOf(wMap, src, dst, width, height, qMax(0, radius), qMax(first, 0), qMin(last, width),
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
