#include "kernelGlass.h"

#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelShortcuts.h"
#include "KernelSimd.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The noise of the lattice point whose index wraps to u.
LV_KERNEL_INLINE float latticeValue(uint32_t u)
{
    // Unsigned arithmetic: the hash wraps around as 32-bit integers do.
    const uint32_t q = (u << 13) ^ u;
    const uint32_t h = (q * (q * q * 15731u + 789221u) + 1376312589u) & 0x7fffffffu;
    return float(1.0 - double(h) / 1073741824.0);
}

// The lattice noise of points first, first + 1, ... (indices wrapping) into out.
LV_KERNEL_CLONES void latticeRow(uint32_t first, int count, float *out)
{
    for (int i = 0; i < count; ++i)
        out[i] = latticeValue(first + uint32_t(i));
}

// The smoothed noise of count neighbouring cells from the lattice rows above
// (up), at (mid) and below (down) them, which begin one point to their left: the
// sums in the order smoothValueNoise adds them.
LV_KERNEL_CLONES void smoothRow(const float *up, const float *mid, const float *down, int count, float *out)
{
    for (int i = 0; i < count; ++i) {
        const float corners = up[i] + up[i + 2] + down[i] + down[i + 2];
        const float sides = mid[i] + mid[i + 2] + up[i + 1] + down[i + 1];
        out[i] = corners / 16.0f + sides / 8.0f + mid[i + 1] / 4.0f;
    }
}

} // namespace

float latticeNoise(int n)
{
    return latticeValue(uint32_t(n));
}

float smoothValueNoise(int x, int y)
{
    auto at = [](int px, int py) { return latticeNoise(int(uint32_t(px) + 57u * uint32_t(py))); };
    const float corners = at(x - 1, y - 1) + at(x + 1, y - 1) + at(x - 1, y + 1) + at(x + 1, y + 1);
    const float sides = at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1);
    return corners / 16.0f + sides / 8.0f + at(x, y) / 4.0f;
}

void smoothValueNoiseRow(int first, int count, int y, float *out)
{
    if (count <= 0)
        return;
    // Three lattice rows from one point left of the first cell to one right of
    // the last.
    const size_t n = size_t(count) + 2;
    std::vector<float> lattice(3 * n);
    for (int k = 0; k < 3; ++k)
        latticeRow(uint32_t(first) - 1u + 57u * (uint32_t(y) - 1u + uint32_t(k)), int(n), lattice.data() + k * n);
    smoothRow(lattice.data(), lattice.data() + n, lattice.data() + 2 * n, count, out);
}

namespace {

// The bounds of "factor" keep every cell coordinate of the largest image within
// an int.
constexpr double kGlassMinFactor = 0.001;
constexpr double kGlassMaxFactor = 100000.0;
constexpr double kGlassMaxRadius = 100000.0;
// Entries past a table's cells, so that eight entries can be read from any cell.
constexpr size_t kGlassTablePadding = 8;

// One octave of the noise: the distinct cell columns its pixel columns read (for
// the pixel's own position and for the position one cell to the right), with
// the smoothed noise of those cells in one table per cell row, kept for the cell
// rows one group of pixel rows reads.
class GlassOctave
{
public:
    GlassOctave(const std::vector<int> &own, const std::vector<int> &right)
    {
        mCells = own;
        mCells.insert(mCells.end(), right.begin(), right.end());
        std::sort(mCells.begin(), mCells.end());
        mCells.erase(std::unique(mCells.begin(), mCells.end()), mCells.end());
        auto entry = [this](int cell) {
            return int32_t(std::lower_bound(mCells.begin(), mCells.end(), cell) - mCells.begin());
        };
        mOwn.resize(own.size());
        mRight.resize(right.size());
        for (size_t x = 0; x < own.size(); ++x) {
            mOwn[x] = entry(own[x]);
            mRight[x] = entry(right[x]);
        }
    }

    // Per pixel column, the table entry of its own cell and of the one to the right.
    const int32_t *own() const { return mOwn.data(); }
    const int32_t *right() const { return mRight.data(); }

    // Keeps the tables of the cell rows in rows (ascending, distinct) and no others.
    void keep(const std::vector<int> &rows)
    {
        std::vector<Table> kept;
        kept.reserve(rows.size());
        size_t old = 0;
        for (int row : rows) {
            while (old < mTables.size() && mTables[old].row < row)
                mSpare.push_back(std::move(mTables[old++].values));
            if (old < mTables.size() && mTables[old].row == row) {
                kept.push_back(std::move(mTables[old++]));
                continue;
            }
            Table t{row, {}};
            if (!mSpare.empty()) {
                t.values = std::move(mSpare.back());
                mSpare.pop_back();
            }
            t.values.resize(mCells.size() + kGlassTablePadding);
            _fill(row, t.values.data());
            kept.push_back(std::move(t));
        }
        for (; old < mTables.size(); ++old)
            mSpare.push_back(std::move(mTables[old].values));
        mTables = std::move(kept);
    }

    // The table of a cell row that keep() was given last.
    const float *table(int row) const
    {
        const auto it = std::lower_bound(mTables.begin(), mTables.end(), row,
                                         [](const Table &t, int r) { return t.row < r; });
        return it->values.data();
    }

private:
    struct Table
    {
        int row;
        std::vector<float> values;
    };

    void _fill(int row, float *values)
    {
        const int n = int(mCells.size());
        if (n == 0)
            return;
        const int64_t span = int64_t(mCells.back()) - mCells.front() + 1;
        // Cells far apart (cells smaller than pixels) one by one; else the row of
        // cells from the first to the last, and the cells picked from it.
        if (span > 3 * int64_t(n)) {
            for (int i = 0; i < n; ++i)
                values[i] = smoothValueNoise(mCells[size_t(i)], row);
            return;
        }
        const int m = int(span);
        if (m == n) {
            smoothValueNoiseRow(mCells.front(), n, row, values);
            return;
        }
        mSmooth.resize(size_t(m));
        smoothValueNoiseRow(mCells.front(), m, row, mSmooth.data());
        for (int i = 0; i < n; ++i)
            values[i] = mSmooth[size_t(mCells[size_t(i)] - mCells.front())];
    }

    std::vector<int> mCells;
    std::vector<int32_t> mOwn, mRight;
    std::vector<Table> mTables;
    std::vector<std::vector<float>> mSpare;
    std::vector<float> mSmooth;
};

// The rows of one block that read the same cell rows (so that their pixels
// move alike): the coarse tables of their cell row and the one below, the fine
// ones likewise (null with one octave).
struct GlassRun
{
    int first, last;
    const float *coarse, *coarseBelow, *fine, *fineBelow;
};

struct GlassImage
{
    const uint32_t *src;
    int W, H;
    float r;
    const int32_t *coarseOwn, *coarseRight, *fineOwn, *fineRight;
};

// The displacements of columns x0 .. x1 - 1 in the rows of a run, into dx and dy
// (indexed from x0).
void glassShifts(const GlassImage &g, const GlassRun &run, int x0, int x1, int32_t *dx, int32_t *dy)
{
    for (int x = x0; x < x1; ++x) {
        float n0 = run.coarse[g.coarseOwn[x]];
        float n1 = run.coarse[g.coarseRight[x]];
        float n2 = run.coarseBelow[g.coarseOwn[x]];
        if (run.fine) {
            n0 += run.fine[g.fineOwn[x]];
            n1 += run.fine[g.fineRight[x]];
            n2 += run.fineBelow[g.fineOwn[x]];
        }
        dx[x - x0] = int(std::floor((n1 - n0) * g.r + 0.5f));
        dy[x - x0] = int(std::floor((n2 - n0) * g.r + 0.5f));
    }
}

// Pixels x0 .. x1 - 1 of row y from the source pixels displaced by dx and dy,
// clamped to the image.
void glassSamples(const GlassImage &g, int y, int x0, int x1, const int32_t *dx, const int32_t *dy, uint32_t *dst)
{
    for (int x = x0; x < x1; ++x) {
        const int sx = qMin(qMax(x + dx[x - x0], 0), g.W - 1);
        const int sy = qMin(qMax(y + dy[x - x0], 0), g.H - 1);
        dst[x] = g.src[qint64(sy) * g.W + sx];
    }
}

#if defined(__x86_64__)
#define LV_GLASS_AVX2 __attribute__((target("avx2")))

LV_GLASS_AVX2 inline __m256i glassLoad(const int32_t *p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

// The noise of one octave at eight columns (own and right their table entries):
// n0 and n1 from the table of their cell row, n2 from the one below. Where the
// entries lie within eight of the first column's, as neighbouring cells of an
// octave at least a pixel wide do, one load of those eight and a permute instead
// of a gather (the tables hold eight entries more than their cells).
LV_GLASS_AVX2 inline void glassNoiseAvx2(const float *table, const float *below, const int32_t *own,
                                         const int32_t *right, __m256 &n0, __m256 &n1, __m256 &n2)
{
    const __m256i o = glassLoad(own), r = glassLoad(right);
    const __m256i first = _mm256_set1_epi32(own[0]);
    const __m256i lo = _mm256_sub_epi32(o, first), lr = _mm256_sub_epi32(r, first);
    if (_mm256_testz_si256(_mm256_or_si256(lo, lr), _mm256_set1_epi32(~7))) {
        const __m256 t = _mm256_loadu_ps(table + own[0]), tb = _mm256_loadu_ps(below + own[0]);
        n0 = _mm256_permutevar8x32_ps(t, lo);
        n1 = _mm256_permutevar8x32_ps(t, lr);
        n2 = _mm256_permutevar8x32_ps(tb, lo);
        return;
    }
    n0 = _mm256_i32gather_ps(table, o, 4);
    n1 = _mm256_i32gather_ps(table, r, 4);
    n2 = _mm256_i32gather_ps(below, o, 4);
}

// glassShifts eight columns at a time.
LV_GLASS_AVX2 void glassShiftsAvx2(const GlassImage &g, const GlassRun &run, int x0, int x1, int32_t *dx,
                                   int32_t *dy)
{
    const __m256 r = _mm256_set1_ps(g.r), half = _mm256_set1_ps(0.5f);
    int x = x0;
    for (; x + 8 <= x1; x += 8) {
        __m256 n0, n1, n2;
        glassNoiseAvx2(run.coarse, run.coarseBelow, g.coarseOwn + x, g.coarseRight + x, n0, n1, n2);
        if (run.fine) {
            __m256 f0, f1, f2;
            glassNoiseAvx2(run.fine, run.fineBelow, g.fineOwn + x, g.fineRight + x, f0, f1, f2);
            n0 = _mm256_add_ps(n0, f0);
            n1 = _mm256_add_ps(n1, f1);
            n2 = _mm256_add_ps(n2, f2);
        }
        const __m256 sx = _mm256_floor_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(n1, n0), r), half));
        const __m256 sy = _mm256_floor_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(n2, n0), r), half));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dx + x - x0), _mm256_cvttps_epi32(sx));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dy + x - x0), _mm256_cvttps_epi32(sy));
    }
    glassShifts(g, run, x, x1, dx + x - x0, dy + x - x0);
}

// glassSamples eight pixels at a time, the source pixels gathered through 32-bit
// offsets; with stream the results go around the caches where they fall on a
// 32-byte boundary, as KernelSimd::putEight writes them.
LV_GLASS_AVX2 void glassSamplesAvx2(const GlassImage &g, int y, int x0, int x1, const int32_t *dx,
                                    const int32_t *dy, uint32_t *dst, bool stream)
{
    const __m256i zero = _mm256_setzero_si256(), lastX = _mm256_set1_epi32(g.W - 1),
                  lastY = _mm256_set1_epi32(g.H - 1), width = _mm256_set1_epi32(g.W), row = _mm256_set1_epi32(y),
                  lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const int *src = reinterpret_cast<const int *>(g.src);
    int x = x0;
    for (; x + 8 <= x1; x += 8) {
        const __m256i column = _mm256_add_epi32(_mm256_set1_epi32(x), lanes);
        const __m256i sx = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(column, glassLoad(dx + x - x0)), zero),
                                            lastX);
        const __m256i sy = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(row, glassLoad(dy + x - x0)), zero),
                                            lastY);
        const __m256i p = _mm256_i32gather_epi32(src, _mm256_add_epi32(_mm256_mullo_epi32(sy, width), sx), 4);
        uint32_t *d = dst + x;
        if (stream && (reinterpret_cast<uintptr_t>(d) & 31) == 0)
            _mm256_stream_si256(reinterpret_cast<__m256i *>(d), p);
        else
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(d), p);
    }
    glassSamples(g, y, x, x1, dx + x - x0, dy + x - x0, dst);
}
#endif

// Frosted glass: each pixel is the source pixel displaced by the differences of a
// smoothed value noise with cells "factor" pixels wide (a second, finer octave on
// images where a cell is more than two pixels), scaled by "radius"; positions are
// clamped to the image and not interpolated.
void kernelGlass(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const float f = band.value(QStringLiteral("factor")).toFloat();
    const float r = band.value(QStringLiteral("radius")).toFloat();
    const bool twoOctaves = f > 2.0f;
    // The cell columns of every pixel: of the octave (and of the position one cell
    // further, which rounds on its own) and of the finer octave.
    const size_t W = size_t(im.width);
    std::vector<int> cellX(W), cellX1(W), fineX(twoOctaves ? W : 0), fineX1(twoOctaves ? W : 0);
    for (size_t x = 0; x < W; ++x) {
        const float fx = float(x) / f;
        cellX[x] = int(fx);
        cellX1[x] = int(fx + 1.0f);
        if (twoOctaves) {
            fineX[x] = int((float(x) - fx) / f);
            fineX1[x] = fineX[x] + 1;
        }
    }
    GlassOctave coarse(cellX, cellX1), fine(fineX, fineX1);
    const GlassImage g{im.src, im.width, im.height, r, coarse.own(), coarse.right(), fine.own(), fine.right()};
#if defined(__x86_64__)
    const bool avx2 = KernelShortcuts::avx2() && int64_t(im.width) * im.height < (int64_t(1) << 31);
    const bool stream = KernelSimd::streamsResult(im.width, im.height);
#endif
    // The cell rows of a pixel row: coarse, coarse below, fine (the fine one below
    // is the next).
    struct CellRows
    {
        int coarse, below, fine;
        bool operator==(const CellRows &o) const { return coarse == o.coarse && below == o.below && fine == o.fine; }
    };
    auto cellRows = [f, twoOctaves](int y) {
        const float fy = float(y) / f;
        return CellRows{int(fy), int(fy + 1.0f), twoOctaves ? int((float(y) - fy) / f) : 0};
    };
    // In tiles: a row's samples spread over the rows within the displacement
    // above and below it, which a tile's few columns keep within the cache. The
    // source columns the next tile reads first are fetched ahead, as far as the
    // radius moves most pixels.
    constexpr int kTileRows = 64;
    constexpr int kTileColumns = 64;
    const int ahead = int(qBound(0.0f, std::fabs(r), 64.0f));
    std::vector<GlassRun> runs;
    std::vector<int32_t> dx(kTileColumns), dy(kTileColumns);
    std::vector<int> coarseRows, fineRows;
    // Blocks of rows go to the filter threads as they come free, all near one
    // part of the source together.
    KernelBand::RowBlocks blocks(req, band, im.height, kTileRows, 8, runner, KernelBand::RowBlocks::Order::Interleaved);
    int y0 = 0, y1 = 0;
    while (blocks.next(y0, y1)) {
        coarseRows.clear();
        fineRows.clear();
        runs.clear();
        CellRows last{};
        for (int y = y0; y < y1; ++y) {
            const CellRows c = cellRows(y);
            coarseRows.push_back(c.coarse);
            coarseRows.push_back(c.below);
            fineRows.push_back(c.fine);
            fineRows.push_back(c.fine + 1);
            if (runs.empty() || !(c == last))
                runs.push_back(GlassRun{y, y + 1, nullptr, nullptr, nullptr, nullptr});
            else
                runs.back().last = y + 1;
            last = c;
        }
        for (std::vector<int> *v : {&coarseRows, &fineRows}) {
            std::sort(v->begin(), v->end());
            v->erase(std::unique(v->begin(), v->end()), v->end());
        }
        coarse.keep(coarseRows);
        if (twoOctaves)
            fine.keep(fineRows);
        for (GlassRun &run : runs) {
            const CellRows c = cellRows(run.first);
            run.coarse = coarse.table(c.coarse);
            run.coarseBelow = coarse.table(c.below);
            if (twoOctaves) {
                run.fine = fine.table(c.fine);
                run.fineBelow = fine.table(c.fine + 1);
            }
        }
        for (int x0 = 0; x0 < im.width; x0 += kTileColumns) {
            const int x1 = qMin(x0 + kTileColumns, im.width);
            // The rows to fetch ahead, spread over the runs of the tile.
            const int from = qMin(x1 + ahead, im.width), to = qMin(x1 + ahead + kTileColumns, im.width);
            const int top = qMax(y0 - ahead, 0), bottom = ahead > 0 ? qMin(y1 + ahead, im.height) : top;
            const int share = (bottom - top + int(runs.size()) - 1) / int(runs.size());
            int next = top;
            for (const GlassRun &run : runs) {
                for (const int end = qMin(next + share, bottom); next < end; ++next) {
                    for (int x = from; x < to; x += 16)
                        __builtin_prefetch(im.srcRow(next) + x);
                }
#if defined(__x86_64__)
                if (avx2) {
                    glassShiftsAvx2(g, run, x0, x1, dx.data(), dy.data());
                    for (int y = run.first; y < run.last; ++y)
                        glassSamplesAvx2(g, y, x0, x1, dx.data(), dy.data(), im.dstRow(y), stream);
                    continue;
                }
#endif
                glassShifts(g, run, x0, x1, dx.data(), dy.data());
                for (int y = run.first; y < run.last; ++y)
                    glassSamples(g, y, x0, x1, dx.data(), dy.data(), im.dstRow(y));
            }
        }
    }
#if defined(__x86_64__)
    KernelSimd::endStream(avx2 && stream);
#endif
}

} // namespace

LV_FILTER_KERNEL("Glass", kernelGlass, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addReal(QStringLiteral("factor"), 1.0, kGlassMinFactor, kGlassMaxFactor)
        .addReal(QStringLiteral("radius"), 10.0, -kGlassMaxRadius, kGlassMaxRadius));
