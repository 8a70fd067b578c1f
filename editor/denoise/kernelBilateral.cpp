#include "kernelBilateral.h"

#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "KernelBand.h"
#include "KernelSimd.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// The four phases of a bilateral-grid filter on one 8-bit channel, chosen by
// "type": 1 extracts the channel into doubles 0..1 (row bands), 2 splats it into
// the grid (column bands), 3 blurs the grid along one axis (bands of grid
// columns), 4 slices the grid back into the channel of the destination (column
// bands). In phase 2 each band owns the grid columns whose first image column lies
// in it, and splats all the image columns of those, past its own border where one
// ends inside it: every cell is summed by one band, in the same order whatever the
// bands.

using Grid = FilterDenoiseFastLBFEngine::Grid;
using Cell = FilterDenoiseFastLBFEngine::Cell;

namespace {

// A cell's value and weight sums as one vector.
typedef double v2dCell __attribute__((vector_size(16)));
static_assert(sizeof(Cell) == sizeof(v2dCell), "a cell is two doubles");

// One axis of a grid sample: the lower corner index (the position truncated and
// held inside the grid), the upper one, and the weights of both.
struct BilateralAxis
{
    int lo = 0, hi = 0;
    float upper = 0, lower = 0;
};

inline BilateralAxis bilateralAxis(double v, int size)
{
    const double t = std::isfinite(v) ? qBound(-1.0, v, double(size)) : 0.0;
    BilateralAxis a;
    a.lo = qBound(0, int(t), size - 1);
    a.hi = qBound(0, a.lo + 1, size - 1);
    a.upper = float(v - a.lo);
    a.lower = 1.0f - a.upper;
    return a;
}

// The eight corners weighted in single precision and summed in double, x outer,
// z inner, value and weight apart.
inline Cell bilateralSample(const Cell *cells, size_t ny, size_t nz, const BilateralAxis &ax, const BilateralAxis &ay,
                            const BilateralAxis &az)
{
    const size_t is[2] = {size_t(ax.lo), size_t(ax.hi)}, js[2] = {size_t(ay.lo), size_t(ay.hi)};
    const size_t ks[2] = {size_t(az.lo), size_t(az.hi)};
    const float wx[2] = {ax.lower, ax.upper}, wy[2] = {ay.lower, ay.upper}, wz[2] = {az.lower, az.upper};
    // Value and weight side by side in one vector: each lane is the sum it would
    // be alone.
    v2dCell out = {0.0, 0.0};
    for (int a = 0; a < 2; ++a) {
        for (int b = 0; b < 2; ++b) {
            const Cell *line = cells + (is[a] * ny + js[b]) * nz;
            for (int c = 0; c < 2; ++c) {
                const float w = wx[a] * wy[b] * wz[c];
                v2dCell cell;
                std::memcpy(&cell, &line[ks[c]], sizeof cell);
                out += double(w) * cell;
            }
        }
    }
    return Cell(out[0], out[1]);
}

typedef double v8dSlice __attribute__((vector_size(64)));
typedef float v8fSlice __attribute__((vector_size(32)));
typedef int32_t v8iSlice __attribute__((vector_size(32)));

// The value axes of a row of the slice, eight at a time: lane x holds what
// bilateralAxis((row[x] - min) / sr + 2, nz) holds, in the same operations.
LV_KERNEL_CLONES_WIDE void bilateralValueAxes(const double *row, int n, double min, double sr, int nz, int *lo,
                                              int *hi, float *upper, float *lower)
{
    int x = 0;
    const double size = double(nz);
    for (; x + 8 <= n; x += 8) {
        v8dSlice v;
        std::memcpy(&v, row + x, sizeof v);
        v = (v - min) / sr + 2;
        const v8dSlice zero = {}, below = zero - 1.0, top = zero + size;
        const v8dSlice m = top < v ? top : v;
        v8dSlice t = below < m ? m : below;
        t = (v - v) == zero ? t : zero;
        v8iSlice l = __builtin_convertvector(t, v8iSlice);
        const v8iSlice none = {}, last = none + (nz - 1);
        l = last < l ? last : l;
        l = none < l ? l : none;
        v8iSlice h = l + 1;
        h = last < h ? last : h;
        h = none < h ? h : none;
        const v8fSlice up = __builtin_convertvector(v - __builtin_convertvector(l, v8dSlice), v8fSlice);
        const v8fSlice down = 1.0f - up;
        std::memcpy(lo + x, &l, sizeof l);
        std::memcpy(hi + x, &h, sizeof h);
        std::memcpy(upper + x, &up, sizeof up);
        std::memcpy(lower + x, &down, sizeof down);
    }
    for (; x < n; ++x) {
        const BilateralAxis a = bilateralAxis((row[x] - min) / sr + 2, nz);
        lo[x] = a.lo;
        hi[x] = a.hi;
        upper[x] = a.upper;
        lower[x] = a.lower;
    }
}

// The slice's byte of a value and weight sum: the quotient times 255, truncated
// and held to 0..255, 0 when it is not a number; eight at a time.
LV_KERNEL_INLINE int bilateralByte(double value, double weight)
{
    const double q = value / weight * 255;
    return std::isfinite(q) ? int(qBound(0.0, q, 255.0)) : 0;
}

LV_KERNEL_CLONES_WIDE void bilateralBytes(const double *value, const double *weight, int n, int *bytes)
{
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        v8dSlice a, b;
        std::memcpy(&a, value + x, sizeof a);
        std::memcpy(&b, weight + x, sizeof b);
        const v8dSlice q = a / b * 255;
        const v8dSlice zero = {}, top = zero + 255.0;
        const v8dSlice m = top < q ? top : q;
        v8dSlice held = zero < m ? m : zero;
        held = (q - q) == zero ? held : zero;
        const v8iSlice out = __builtin_convertvector(held, v8iSlice);
        std::memcpy(bytes + x, &out, sizeof out);
    }
    for (; x < n; ++x)
        bytes[x] = bilateralByte(value[x], weight[x]);
}

} // namespace

Cell sampleBilateralGrid(const Grid &grid, double x, double y, double z)
{
    const int nx = grid.x_size(), ny = grid.y_size(), nz = grid.z_size();
    if (nx <= 0 || ny <= 0 || nz <= 0)
        return Cell();
    return bilateralSample(grid.data(), size_t(ny), size_t(nz), bilateralAxis(x, nx), bilateralAxis(y, ny),
                           bilateralAxis(z, nz));
}

namespace {

// Columns of a splat strip: the strip's cells of a row and its part of
// each channel row stay in the caches while the rows go by.
constexpr int kStripColumns = 64;

// The grid cell of an image position, held inside the grid.
inline int cellOf(double v, int size)
{
    const double t = std::isfinite(v) ? qBound(0.0, v + 0.5, double(size)) : 0.0;
    return qBound(0, int(t) + 2, size - 1);
}

// The value cells of n channel values, eight at a time: lane x holds
// cellOf((row[x] - baseMin) / sr, nz), in the same operations.
LV_KERNEL_CLONES_WIDE void bilateralValueCells(const double *row, int n, double baseMin, double sr, int nz, int *k)
{
    int x = 0;
    const double size = double(nz);
    for (; x + 8 <= n; x += 8) {
        v8dSlice v;
        std::memcpy(&v, row + x, sizeof v);
        v = (v - baseMin) / sr;
        const v8dSlice zero = {}, top = zero + size;
        const v8dSlice u = v + 0.5;
        const v8dSlice m = top < u ? top : u;
        v8dSlice t = zero < m ? m : zero;
        t = (v - v) == zero ? t : zero;
        v8iSlice i = __builtin_convertvector(t, v8iSlice) + 2;
        const v8iSlice none = {}, last = none + (nz - 1);
        i = last < i ? last : i;
        i = none < i ? i : none;
        std::memcpy(k + x, &i, sizeof i);
    }
    for (; x < n; ++x)
        k[x] = cellOf((row[x] - baseMin) / sr, nz);
}

void extract(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, double *channel)
{
    const int startY = band.value(QStringLiteral("startY")).toInt();
    const int endY = band.value(QStringLiteral("endY")).toInt();
    const int pos = qBound(0, band.value(QStringLiteral("pos")).toInt(), 3);
    const int W = req->srcWidth;
    runner->initProgress(req, startY, endY);
    if (!req->src || endY <= startY)
        return;
    // Rows stand alone: the threads share the dispatch's rows in blocks of sixteen,
    // so that a thread the machine holds up does not keep the others waiting.
    KernelBand::RowBlocks shared(req, band, req->srcHeight, 16, 16, runner);
    int first = 0, last = 0;
    while (shared.next(first, last)) {
        for (int y = first; y < last; ++y) {
            const uchar *row = req->src + qint64(y) * W * 4 + pos;
            double *out = channel + qint64(y) * W;
            for (int x = 0; x < W; ++x)
                out[x] = row[x * 4] / 255.0;
            if (runner->isCanceled())
                return;
        }
    }
}

void splat(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, const double *channel,
           Grid *grid)
{
    const int startX = band.value(QStringLiteral("startX")).toInt();
    const int endX = band.value(QStringLiteral("endX")).toInt();
    const double ss = band.value(QStringLiteral("space_sigma")).toDouble();
    const double sr = band.value(QStringLiteral("range_sigma")).toDouble();
    const double baseMin = band.value(QStringLiteral("base_min")).toDouble();
    const int W = req->srcWidth, H = req->srcHeight;
    const int first = qMax(startX, 0), last = qMin(endX, W);
    const int nx = grid->x_size(), ny = grid->y_size(), nz = grid->z_size();
    if (first >= last || ss <= 0 || sr <= 0 || nx <= 0 || ny <= 0 || nz <= 0) {
        runner->initProgress(req, startX, endX);
        return;
    }
    // The grid column of each image column never decreases with x. The band owns
    // the grid columns that begin in it: it leaves the first image columns that go
    // on with a grid column of the band before, and goes on past its last to finish
    // the grid column that one is in. Each cell is then summed by one band alone,
    // straight into the grid.
    auto columnOf = [&](int x) { return cellOf(x / ss, nx); };
    int from = first;
    while (from < last && from > 0 && columnOf(from) == columnOf(from - 1))
        ++from;
    int to = from < last ? last : from;
    while (to > from && to < W && columnOf(to) == columnOf(to - 1))
        ++to;
    runner->initProgress(req, from, to);
    // The columns are walked in strips of kStripColumns that begin at multiples of
    // it, row by row within a strip, so that the channel is read along its rows and
    // each cell takes its values in the same order for any band that owns it.
    const size_t columnCells = size_t(ny) * size_t(nz);
    Cell *cellsOf[kStripColumns];
    int valueCell[kStripColumns];
    for (int xs = from; xs < to;) {
        const int xe = qMin((xs / kStripColumns + 1) * kStripColumns, to);
        for (int x = xs; x < xe; ++x)
            cellsOf[x - xs] = grid->data() + size_t(columnOf(x)) * columnCells;
        for (int y = 0; y < H; ++y) {
            const double *row = channel + qint64(y) * W;
            const size_t j = size_t(cellOf(y / ss, ny));
            bilateralValueCells(row + xs, xe - xs, baseMin, sr, nz, valueCell);
            for (int x = xs; x < xe; ++x) {
                // Value and count side by side: each lane is the sum it would be alone.
                const v2dCell add = {row[x], 1.0};
                Cell *cell = cellsOf[x - xs] + j * nz + size_t(valueCell[x - xs]);
                v2dCell sum;
                std::memcpy(&sum, cell, sizeof sum);
                sum += add;
                std::memcpy(static_cast<void *>(cell), &sum, sizeof sum);
            }
        }
        for (int x = xs; x < xe; ++x)
            runner->stepProgress();
        if (runner->isCanceled())
            break;
        xs = xe;
    }
}

void blur(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, Grid *data)
{
    const int startX = band.value(QStringLiteral("startX")).toInt();
    const int endX = band.value(QStringLiteral("endX")).toInt();
    const int dim = qBound(0, band.value(QStringLiteral("dim")).toInt(), 5);
    const Grid *buffer = static_cast<const Grid *>(band.value(QStringLiteral("buffer")).value<void *>());
    runner->initProgress(req, startX, endX);
    if (!buffer)
        return;
    const int nx = qMin(data->x_size(), buffer->x_size());
    const int ny = qMin(qMin(data->y_size(), buffer->y_size()), band.value(QStringLiteral("small_height")).toInt());
    const int nz = qMin(qMin(data->z_size(), buffer->z_size()), band.value(QStringLiteral("small_depth")).toInt());
    if (data->y_size() != buffer->y_size() || data->z_size() != buffer->z_size())
        return;
    const qint64 strides[3] = {qint64(data->y_size()) * data->z_size(), data->z_size(), 1};
    const qint64 s = strides[dim / 2];
    const Cell *in = buffer->data();
    Cell *out = data->data();
    for (int x = qMax(startX + 1, 1); x <= qMin(endX, nx - 2); ++x) {
        for (int y = 1; y <= ny - 2; ++y) {
            const qint64 row = qint64(data->index(x, y, 0));
            for (int z = 1; z <= nz - 2; ++z) {
                const qint64 e = row + z;
                out[e].first = (2 * in[e].first + in[e + s].first + in[e - s].first) * 0.25;
                out[e].second = (2 * in[e].second + in[e + s].second + in[e - s].second) * 0.25;
            }
        }
        runner->stepProgress();
        if (runner->isCanceled())
            return;
    }
}

// The smallest value of the channel, which every band of the slice needs whole.
// The bands of one dispatch share out its blocks: each takes blocks until none is
// left, then waits for the blocks other bands are still working on. A band never
// waits for one that has not started, so a band that runs alone, or comes after
// the others have gone, scans everything itself. The sharing lasts while a band
// of the dispatch is inside; the next dispatch over the same request and channel
// (after the channel was written again) starts afresh.
class BilateralChannelMinimum
{
public:
    static double of(const FilterThreadWorkerReq *req, const double *values, size_t count)
    {
        if (count == 0)
            return 0;
        const Key key{req, values};
        std::shared_ptr<Share> share;
        {
            std::lock_guard<std::mutex> lock(registryMutex());
            std::shared_ptr<Share> &entry = registry()[key];
            if (!entry)
                entry = std::make_shared<Share>(values, count);
            share = entry;
            ++share->inside;
        }
        const double min = share->compute();
        {
            std::lock_guard<std::mutex> lock(registryMutex());
            if (--share->inside == 0)
                registry().erase(key);
        }
        return min;
    }

private:
    static constexpr size_t kBlock = size_t(1) << 18;
    using Key = std::pair<const void *, const void *>;

    struct Share
    {
        Share(const double *v, size_t n)
            : values(v), count(n), blocks((n + kBlock - 1) / kBlock), min(v[0])
        {
        }

        double compute()
        {
            std::unique_lock<std::mutex> lock(mutex);
            while (next < blocks) {
                const size_t block = next++;
                lock.unlock();
                const double low = blockMinimum(block);
                lock.lock();
                // Block minima are taken in any order: the smallest wins, and a
                // value that is not a number is never taken (unless the first is
                // one, which keeps the result what it is).
                min = low < min ? low : min;
                if (++done == blocks)
                    finished.notify_all();
            }
            finished.wait(lock, [this] { return done == blocks; });
            return min;
        }

        // The smallest value of a block, or the channel's first value when none
        // is smaller.
        double blockMinimum(size_t block) const
        {
            const size_t begin = block * kBlock, n = qMin(kBlock, count - begin);
            double low = 0, high = 0, delta = 0;
            FilterDenoiseFastLBFEngine::getElementMinMax(values + begin, n, low, high, delta);
            if (low == low)
                return low;
            // The block starts with a value that is not a number, which the
            // vector scan keeps: scan the rest one by one.
            low = values[0];
            for (size_t i = begin; i < begin + n; ++i)
                low = values[i] < low ? values[i] : low;
            return low;
        }

        const double *values;
        size_t count, blocks;
        std::mutex mutex;
        std::condition_variable finished;
        size_t next = 0, done = 0;
        double min;
        int inside = 0;
    };

    static std::mutex &registryMutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::map<Key, std::shared_ptr<Share>> &registry()
    {
        static std::map<Key, std::shared_ptr<Share>> shares;
        return shares;
    }
};

} // namespace

double bilateralChannelMinimum(const FilterThreadWorkerReq *req, const double *values, size_t count)
{
    return BilateralChannelMinimum::of(req, values, count);
}

namespace {

void slice(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, const double *channel,
           const Grid *grid)
{
    const int startX = band.value(QStringLiteral("startX")).toInt();
    const int endX = band.value(QStringLiteral("endX")).toInt();
    const double ss = band.value(QStringLiteral("space_sigma")).toDouble();
    const double sr = band.value(QStringLiteral("range_sigma")).toDouble();
    const int pos = qBound(0, band.value(QStringLiteral("pos")).toInt(), 3);
    const int W = req->srcWidth, H = req->srcHeight;
    runner->initProgress(req, startX, endX);
    if (!req->src || !req->dst || req->dstWidth != W || req->dstHeight != H || ss <= 0 || sr <= 0)
        return;
    const double min = bilateralChannelMinimum(req, channel, size_t(qint64(W) * H));
    const int first = qMax(startX, 0), last = qMin(endX, W);
    const int nx = grid->x_size(), ny = grid->y_size(), nz = grid->z_size();
    const bool empty = nx <= 0 || ny <= 0 || nz <= 0;
    if (first >= last)
        return;
    // The band is sliced row by row, so that the channel and the pixels are read
    // along their rows (each pixel stands alone: the order changes no result). The
    // sample's x axis is the same down a column and its y axis along a row: both
    // are taken once, only the value's axis per pixel.
    const size_t n = size_t(last - first);
    std::vector<BilateralAxis> columns(n);
    for (int x = first; x < last && !empty; ++x)
        columns[size_t(x - first)] = bilateralAxis(x / ss + 2, nx);
    // A row's value axes are taken before its samples and its bytes after them,
    // eight pixels at a time.
    std::vector<int> lo(n), hi(n), bytes(n);
    std::vector<float> upper(n), lower(n);
    std::vector<double> sums(2 * n);
    double *values = sums.data(), *weights = sums.data() + n;
    runner->initProgressSteps(req, H);
    for (int y = 0; y < H; ++y) {
        const double *row = channel + qint64(y) * W;
        const uchar *in = req->src + qint64(y) * W * 4;
        uchar *out = req->dst + qint64(y) * W * 4;
        if (empty) {
            std::fill(values, values + n, 0.0);
            std::fill(weights, weights + n, 0.0);
        } else {
            const BilateralAxis ay = bilateralAxis(y / ss + 2, ny);
            bilateralValueAxes(row + first, int(n), min, sr, nz, lo.data(), hi.data(), upper.data(), lower.data());
            for (size_t i = 0; i < n; ++i) {
                BilateralAxis az;
                az.lo = lo[i];
                az.hi = hi[i];
                az.upper = upper[i];
                az.lower = lower[i];
                const Cell c = bilateralSample(grid->data(), size_t(ny), size_t(nz), columns[i], ay, az);
                values[i] = c.first;
                weights[i] = c.second;
            }
        }
        bilateralBytes(values, weights, int(n), bytes.data());
        for (size_t i = 0; i < n; ++i) {
            const qint64 x = first + qint64(i);
            out[x * 4 + pos] = uchar(bytes[i]);
            out[x * 4 + 3] = in[x * 4 + 3];
        }
        runner->stepProgress();
        if (runner->isCanceled())
            return;
    }
}

void kernelBilateral(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int type = band.value(QStringLiteral("type")).toInt();
    auto *channel = static_cast<double *>(band.value(QStringLiteral("src")).value<void *>());
    auto *grid = static_cast<Grid *>(band.value(QStringLiteral("data")).value<void *>());
    if (type < 1 || type > 4 || !channel || req->srcWidth <= 0 || req->srcHeight <= 0)
        return;
    switch (type) {
    case 1:
        extract(req, band, runner, channel);
        break;
    case 2:
        if (grid)
            splat(req, band, runner, channel, grid);
        break;
    case 3:
        if (grid)
            blur(req, band, runner, grid);
        break;
    case 4:
        if (grid)
            slice(req, band, runner, channel, grid);
        break;
    }
}

} // namespace

LV_FILTER_KERNEL("Bilateral", kernelBilateral, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Columns)
        .addInt(QStringLiteral("type"), 0, 0, 5)
        .addBuffer(QStringLiteral("src"), int(sizeof(double)), 0, true)
        .addPointer(QStringLiteral("data"), true)
        .addPointer(QStringLiteral("buffer"), false)
        .addReal(QStringLiteral("space_sigma"), 8, 0.5, 1000)
        .addReal(QStringLiteral("range_sigma"), 0.1, 0.001, 10)
        .addReal(QStringLiteral("base_min"), 0, -1, 1)
        .addInt(QStringLiteral("pos"), 0, 0, 2)
        .addInt(QStringLiteral("small_height"), 0, 0, 1 << 20)
        .addInt(QStringLiteral("small_depth"), 0, 0, 1 << 20)
        .addInt(QStringLiteral("dim"), 0, 0, 5));
