#include "FilterDenoiseBilateralEngine.h"

#include "CoParallel.h"
#include "ImageUtil.h"
#include "KernelSimd.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>
#include <new>

namespace {

struct FreeFloats
{
    void operator()(float *p) const { std::free(p); }
};
using Floats = std::unique_ptr<float[], FreeFloats>;

Floats floats(size_t count)
{
    return Floats(static_cast<float *>(std::calloc(count ? count : 1, sizeof(float))));
}

// The most levels one walk of GetJkB carries side by side.
constexpr int kWalkLevels = 8;
// How many steps ahead a walk asks for the row that will enter its window.
constexpr int kPrefetchRows = 24;

// DealMove on the running sums of levels first .. first + count - 1 at once: for
// each cell of the edge in turn, the same update of every level's sums, whose
// chains of additions then run side by side.
LV_KERNEL_INLINE void moveLevels(const float *J, const float *W, const float *table, size_t plane, int first,
                                 int count, int col, int row, float *num, float *den, int type, int width, int height,
                                 int half)
{
    const float sign = type > 0 ? 1.f : -1.f;
    if (type == 1 || type == -1) {
        if (row < 0 || row >= height)
            return;
        const int x0 = std::max(0, col - half), x1 = std::min(width - 1, col + half);
        for (int x = x0; x <= x1; ++x) {
            const float t = sign * table[half * (half + 1) + std::abs(x - col)];
            const size_t i = size_t(row) * width + x;
            for (int l = 0; l < count; ++l) {
                num[l] += t * J[size_t(first + l) * plane + i];
                den[l] += t * W[size_t(first + l) * plane + i];
            }
        }
    } else if (type == 2 || type == -2) {
        if (col < 0 || col >= width)
            return;
        const int y0 = std::max(0, row - half), y1 = std::min(height - 1, row + half);
        for (int y = y0; y <= y1; ++y) {
            const float t = sign * table[std::abs(y - row) * (half + 1) + half];
            const size_t i = size_t(y) * width + col;
            for (int l = 0; l < count; ++l) {
                num[l] += t * J[size_t(first + l) * plane + i];
                den[l] += t * W[size_t(first + l) * plane + i];
            }
        }
    }
}

// One step of the zig-zag walk from (x, y): the window moves a row down (even
// columns) or up (odd ones) while the column goes on, else one column right.
template <typename Move>
LV_KERNEL_INLINE void stepZigZag(Move &move, int x, int y, int half, bool down, bool columnGoesOn, int width)
{
    if (columnGoesOn) {
        if (down) {
            move(x, y - half, -1);
            move(x, y + 1 + half, 1);
        } else {
            move(x, y + half, -1);
            move(x, y - 1 - half, 1);
        }
    } else if (x + 1 < width) {
        move(x - half, y, -2);
        move(x + 1 + half, y, 2);
    }
}

// The zig-zag walk of GetJkB over levels first .. first + count - 1 together.
void walkLevels(const float *W, const float *J, const float *table, float *JB, int width, int height, int ksize,
                int first, int count)
{
    const int half = ksize / 2;
    const size_t plane = size_t(width) * size_t(height);
    float num[kWalkLevels] = {}, den[kWalkLevels] = {};
    for (int l = 0; l < count; ++l) {
        const float *Jl = J + size_t(first + l) * plane, *Wl = W + size_t(first + l) * plane;
        for (int dy = 0; dy <= half && dy < height; ++dy)
            for (int dx = 0; dx <= half && dx < width; ++dx) {
                const float t = table[dy * (half + 1) + dx];
                num[l] += t * Jl[size_t(dy) * width + dx];
                den[l] += t * Wl[size_t(dy) * width + dx];
            }
    }
    auto move = [&](int col, int row, int type) {
        moveLevels(J, W, table, plane, first, count, col, row, num, den, type, width, height, half);
    };
    for (int x = 0; x < width; ++x) {
        const bool down = x % 2 == 0;
        for (int step = 0; step < height; ++step) {
            const int y = down ? step : height - 1 - step;
            const size_t at = size_t(y) * width + x;
            for (int l = 0; l < count; ++l)
                JB[size_t(first + l) * plane + at] = den[l] > 0 ? num[l] / den[l] : -1.f;
            if (step + 1 < height) {
                // The row that enters the window kPrefetchRows steps on, asked for
                // now: the walk last read it a whole column ago.
                const int ahead = down ? y + 1 + half + kPrefetchRows : y - 1 - half - kPrefetchRows;
                if (ahead >= 0 && ahead < height) {
                    const size_t a = size_t(ahead) * width + size_t(std::max(0, x - half));
                    const size_t b = size_t(ahead) * width + size_t(std::min(width - 1, x + half));
                    for (int l = 0; l < count; ++l) {
                        __builtin_prefetch(J + size_t(first + l) * plane + a);
                        __builtin_prefetch(J + size_t(first + l) * plane + b);
                        __builtin_prefetch(W + size_t(first + l) * plane + a);
                        __builtin_prefetch(W + size_t(first + l) * plane + b);
                    }
                }
            }
            stepZigZag(move, x, y, half, down, step + 1 < height, width);
        }
    }
}

// The index of cell (x, y) in a plane laid out column by column.
LV_KERNEL_INLINE size_t columnCell(int x, int y, int, int height)
{
    return size_t(x) * size_t(height) + size_t(y);
}

// Eight levels side by side, one lane each, their planes interleaved cell by
// cell (cell c's lanes at 8 c) and laid out column by column.
typedef float v8fLanes __attribute__((vector_size(32)));
constexpr int kLanes = 8;

LV_KERNEL_INLINE v8fLanes laneCell(const float *planes, size_t cell)
{
    v8fLanes v;
    std::memcpy(&v, planes + cell * kLanes, sizeof v);
    return v;
}

// A cell's lanes of W and J from a plane of the group's weights: J is the weight
// times the value, the product GetWkJk stores. One group at a time.
struct PlaneCells
{
    static constexpr int kGroups = 1;
    const float *weights, *values;
    LV_KERNEL_INLINE void at(size_t i, v8fLanes (&w)[1], v8fLanes (&j)[1]) const
    {
        w[0] = laneCell(weights, i);
        j[0] = w[0] * values[i];
    }
};

// The same for Groups consecutive groups where every value is a whole number
// 0 .. 255: the weights and their products with the value come from the groups'
// rows of a table by value, row k holding for each group its eight weights of k
// and then the eight products weight * k; values holds each value k as a byte. A
// value -0 takes the products of +0; the running sums start at +0 and never
// become -0, so adding either zero gives the same sums.
template <int Groups>
struct TableCells
{
    static constexpr int kGroups = Groups;
    static constexpr size_t kRow = size_t(2) * kLanes * Groups;
    const float *rows;
    const uint8_t *values;
    LV_KERNEL_INLINE void at(size_t i, v8fLanes (&w)[Groups], v8fLanes (&j)[Groups]) const
    {
        const float *row = rows + size_t(values[i]) * kRow;
        for (int g = 0; g < Groups; ++g) {
            std::memcpy(&w[g], row + size_t(2 * g) * kLanes, sizeof w[g]);
            std::memcpy(&j[g], row + size_t(2 * g + 1) * kLanes, sizeof j[g]);
        }
    }
};

// moveLevels on the lanes: each lane is the running sum of its level, updated in
// the same order as alone; the groups' sums are updated side by side. edges holds
// the row edge's weights sign * table[half][|dx|] for dx = -half .. half, those
// of a subtracted row and then those of an added one.
template <typename Cells>
LV_KERNEL_INLINE void moveLanes(const Cells &cells, const float *table, const float *edges, int col, int row,
                                v8fLanes (&num)[Cells::kGroups], v8fLanes (&den)[Cells::kGroups], int type,
                                int width, int height, int half)
{
    constexpr int groups = Cells::kGroups;
    const float sign = type > 0 ? 1.f : -1.f;
    v8fLanes w[groups], j[groups];
    if (type == 1 || type == -1) {
        if (row < 0 || row >= height)
            return;
        const int x0 = std::max(0, col - half), x1 = std::min(width - 1, col + half);
        const float *edge = edges + (type > 0 ? 2 * half + 1 : 0) + (x0 - col + half);
        size_t cell = columnCell(x0, row, width, height);
        for (int x = x0; x <= x1; ++x, ++edge, cell += size_t(height)) {
            const float t = *edge;
            cells.at(cell, w, j);
            for (int g = 0; g < groups; ++g) {
                num[g] += t * j[g];
                den[g] += t * w[g];
            }
        }
    } else if (type == 2 || type == -2) {
        if (col < 0 || col >= width)
            return;
        const int y0 = std::max(0, row - half), y1 = std::min(height - 1, row + half);
        for (int y = y0; y <= y1; ++y) {
            const float t = sign * table[std::abs(y - row) * (half + 1) + half];
            cells.at(columnCell(col, y, width, height), w, j);
            for (int g = 0; g < groups; ++g) {
                num[g] += t * j[g];
                den[g] += t * w[g];
            }
        }
    }
}

// The zig-zag walk of the groups of eight levels from first on side by side (lane
// l of group g is level first + 8 g + l), each step's ratio kept where it is one
// of the two levels the pixel's value lies between: lower[c] for level level[c],
// upper[c] for level level[c] + 1. Each group's chains of additions are their own,
// so groups walked together run their chains in parallel.
template <typename Cells>
LV_KERNEL_INLINE void walkLanes(const Cells &cells, int first, const float *table, const uint8_t *level,
                                float *lower, float *upper, int width, int height, int ksize)
{
    constexpr int groups = Cells::kGroups, lanes = groups * kLanes;
    const int half = ksize / 2;
    float scratch = 0;
    v8fLanes num[groups] = {}, den[groups] = {}, w[groups], j[groups];
    std::vector<float> edges(size_t(2) * size_t(2 * half + 1));
    for (int dx = -half; dx <= half; ++dx) {
        edges[size_t(dx + half)] = -1.f * table[half * (half + 1) + std::abs(dx)];
        edges[size_t(2 * half + 1 + dx + half)] = 1.f * table[half * (half + 1) + std::abs(dx)];
    }
    for (int dy = 0; dy <= half && dy < height; ++dy)
        for (int dx = 0; dx <= half && dx < width; ++dx) {
            const float t = table[dy * (half + 1) + dx];
            cells.at(columnCell(dx, dy, width, height), w, j);
            for (int g = 0; g < groups; ++g) {
                num[g] += t * j[g];
                den[g] += t * w[g];
            }
        }
    auto move = [&](int col, int row, int type) LV_KERNEL_LAMBDA {
        moveLanes(cells, table, edges.data(), col, row, num, den, type, width, height, half);
    };
    for (int x = 0; x < width; ++x) {
        const bool down = x % 2 == 0;
        for (int step = 0; step < height; ++step) {
            const int y = down ? step : height - 1 - step;
            const size_t at = columnCell(x, y, width, height);
            // The lanes are read from copies, so that the sums stay in registers;
            // a ratio of a level outside the walk goes to a scratch float rather
            // than through a branch on the pixel's level.
            float n[lanes], d[lanes];
            for (int g = 0; g < groups; ++g) {
                std::memcpy(n + g * kLanes, &num[g], sizeof num[g]);
                std::memcpy(d + g * kLanes, &den[g], sizeof den[g]);
            }
            const int lo = int(level[at]) - first, hi = lo + 1;
            const int loLane = std::min(std::max(lo, 0), lanes - 1), hiLane = std::min(std::max(hi, 0), lanes - 1);
            float *const lowerAt = unsigned(lo) < unsigned(lanes) ? lower + at : &scratch;
            float *const upperAt = unsigned(hi) < unsigned(lanes) ? upper + at : &scratch;
            *lowerAt = d[loLane] > 0 ? n[loLane] / d[loLane] : -1.f;
            *upperAt = d[hiLane] > 0 ? n[hiLane] / d[hiLane] : -1.f;
            stepZigZag(move, x, y, half, down, step + 1 < height, width);
        }
    }
}

LV_KERNEL_CLONES void walkPlaneLanes(const PlaneCells cells, int first, const float *table, const uint8_t *level,
                                     float *lower, float *upper, int width, int height, int ksize)
{
    walkLanes(cells, first, table, level, lower, upper, width, height, ksize);
}

#define LV_WALK_TABLE_LANES(groups)                                                                                \
    LV_KERNEL_CLONES void walkTableLanes##groups(const TableCells<groups> cells, int first, const float *table,     \
                                                 const uint8_t *level, float *lower, float *upper, int width,       \
                                                 int height, int ksize)                                              \
    {                                                                                                                \
        walkLanes(cells, first, table, level, lower, upper, width, height, ksize);                                   \
    }
LV_WALK_TABLE_LANES(1)
LV_WALK_TABLE_LANES(2)
LV_WALK_TABLE_LANES(3)
#undef LV_WALK_TABLE_LANES

// to = from transposed: from has rows of width floats, to rows of height floats;
// in tiles of 32 x 32, the rows of from in bands over the threads.
void transposePlane(const float *from, float *to, int width, int height, int threads)
{
    constexpr int kTile = 32;
    const int tiles = (height + kTile - 1) / kTile;
    CoParallel::inBands(tiles, std::max(1, threads), [&](int first, int end) {
        for (int ty = first * kTile; ty < std::min(height, end * kTile); ty += kTile) {
            const int y1 = std::min(height, ty + kTile);
            for (int tx = 0; tx < width; tx += kTile) {
                const int x1 = std::min(width, tx + kTile);
                for (int x = tx; x < x1; ++x)
                    for (int y = ty; y < y1; ++y)
                        to[size_t(x) * size_t(height) + size_t(y)] = from[size_t(y) * size_t(width) + size_t(x)];
            }
        }
    });
}

} // namespace

bool FilterDenoiseBilateralEngine::doBilateralFilter(const float *src, float *dst, int width, int height, int ksize,
                                                     float sigmaS, float sigmaR, int threads)
{
    if (!src || !dst || width <= 0 || height <= 0 || ksize < 1 || !(sigmaS > 0) || !(sigmaR > 0))
        return false;
    const int levels = 16, half = ksize / 2;
    const size_t plane = size_t(width) * size_t(height);
    Floats table = floats(size_t(half + 1) * (half + 1));
    if (!table)
        return false;
    Floats across = floats(plane), lower = floats(plane), upper = floats(plane);
    std::unique_ptr<uint8_t[]> level(new (std::nothrow) uint8_t[plane]), value(new (std::nothrow) uint8_t[plane]);
    if (!across || !lower || !upper || !level || !value)
        return false;
    // The walks go down the columns: every plane is held column by column, so
    // that each step reads the cells entering the window in order; the other steps
    // work pixel by pixel, the same in either layout. The levels are walked eight
    // side by side, and a pixel keeps only the ratios of the two levels around its
    // value, the ones GetUnitedResult reads.
    transposePlane(src, across.get(), width, height, threads);
    GetParamDistance(table.get(), ksize, sigmaS);
    const int g = 256 / levels;
    std::atomic<bool> allWhole{true};
    CoParallel::inBands(width, std::max(1, threads), [&](int first, int end) {
        bool whole = true;
        for (size_t i = size_t(first) * size_t(height); i < size_t(end) * size_t(height); ++i) {
            const float v = across[i];
            int l = int(v / g);
            level[i] = uint8_t(l < 0 ? 0 : (l > levels - 1 ? levels - 1 : l));
            const bool inByte = v >= 0 && v <= 255;
            value[i] = inByte ? uint8_t(int(v)) : 0;
            whole = whole && inByte && float(int(v)) == v;
        }
        if (!whole)
            allWhole = false;
    });
    // The weight of level j for a value: GetWkJk's.
    const int spacing = 256 / levels;
    const double r2 = double(sigmaR) * sigmaR, scale = 1 / std::sqrt(2 * M_PI * r2);
    auto weightOf = [&](float value, int j) {
        const double d = value - double(spacing) * j;
        return float(std::exp(-d * d / (2 * r2)) * scale);
    };
    // Groups of eight levels, one lane each, to the threads in bands; lanes past
    // the last level weigh nothing. Where every value is a whole number 0 .. 255 a
    // band's groups take their weights from one table of the 256 values and are
    // walked together, else each group in turn from a plane of its own weights.
    const int groups = (levels + 1 + kLanes - 1) / kLanes;
    static_assert((16 + 1 + kLanes - 1) / kLanes <= 3, "walkTableLanes is made for up to three groups");
    bool ok = true;
    std::mutex failed;
    CoParallel::inBands(groups, std::max(1, std::min(groups, threads)), [&](int firstGroup, int endGroup) {
        auto weight = [&](float v, int level) { return level > levels ? 0.f : weightOf(v, level); };
        if (allWhole) {
            const int count = endGroup - firstGroup;
            const size_t row = size_t(2) * kLanes * size_t(count);
            std::vector<float> rows(256 * row);
            for (int k = 0; k < 256; ++k)
                for (int g = 0; g < count; ++g)
                    for (int l = 0; l < kLanes; ++l) {
                        const float w = weight(float(k), (firstGroup + g) * kLanes + l);
                        rows[size_t(k) * row + size_t(2 * g) * kLanes + l] = w;
                        rows[size_t(k) * row + size_t(2 * g + 1) * kLanes + l] = w * float(k);
                    }
            const int first = firstGroup * kLanes;
            if (count == 1)
                walkTableLanes1(TableCells<1>{rows.data(), value.get()}, first, table.get(), level.get(),
                                lower.get(), upper.get(), width, height, ksize);
            else if (count == 2)
                walkTableLanes2(TableCells<2>{rows.data(), value.get()}, first, table.get(), level.get(),
                                lower.get(), upper.get(), width, height, ksize);
            else
                walkTableLanes3(TableCells<3>{rows.data(), value.get()}, first, table.get(), level.get(),
                                lower.get(), upper.get(), width, height, ksize);
            return;
        }
        ImageUtil::Floats weights = ImageUtil::newFloats(plane * kLanes);
        if (!weights) {
            std::lock_guard<std::mutex> lock(failed);
            ok = false;
            return;
        }
        for (int group = firstGroup; group < endGroup; ++group) {
            const int first = group * kLanes;
            for (size_t i = 0; i < plane; ++i)
                for (int l = 0; l < kLanes; ++l)
                    weights[i * kLanes + l] = weight(across[i], first + l);
            walkPlaneLanes(PlaneCells{weights.get(), across.get()}, first, table.get(), level.get(), lower.get(),
                           upper.get(), width, height, ksize);
        }
    });
    if (!ok)
        return false;
    // GetUnitedResult's interpolation, from the two kept ratios.
    CoParallel::inBands(width, std::max(1, threads), [&](int first, int end) {
        for (size_t i = size_t(first) * size_t(height); i < size_t(end) * size_t(height); ++i) {
            const float I = across[i];
            const int l = level[i];
            const float b = float(l * g);
            const float lo = lower[i], hi = upper[i];
            const float a0 = lo < 0 ? I : lo, a1 = hi < 0 ? I : hi;
            lower[i] = (a1 * (I - b) + a0 * (b + g - I)) / g;
        }
    });
    transposePlane(lower.get(), dst, height, width, threads);
    return true;
}

void FilterDenoiseBilateralEngine::GetParamDistance(float *table, int ksize, float sigmaS)
{
    const int half = ksize / 2;
    const double s2 = double(sigmaS) * sigmaS;
    for (int i = 0; i <= half; ++i)
        for (int j = 0; j <= half; ++j)
            table[i * (half + 1) + j] = float(std::exp(-(i * i + j * j) / (2 * s2)) / std::sqrt(2 * M_PI * s2));
}

void FilterDenoiseBilateralEngine::GetWkJk(const float *src, float *W, float *J, int width, int height, int levels,
                                           float sigmaR, int threads)
{
    const size_t plane = size_t(width) * size_t(height);
    const int spacing = 256 / levels;
    const double r2 = double(sigmaR) * sigmaR, scale = 1 / std::sqrt(2 * M_PI * r2);
    CoParallel::inBands(height, std::max(1, threads), [&](int firstRow, int endRow) {
        const size_t from = size_t(firstRow) * size_t(width), to = size_t(endRow) * size_t(width);
        for (int j = 0; j <= levels; ++j) {
            const double v = double(spacing) * j;
            float *w = W + j * plane, *jj = J + j * plane;
            for (size_t i = from; i < to; ++i) {
                const double d = src[i] - v;
                w[i] = float(std::exp(-d * d / (2 * r2)) * scale);
                jj[i] = w[i] * src[i];
            }
        }
    });
}

void FilterDenoiseBilateralEngine::DealMove(int level, int col, int row, float &num, float &den,
                                            const float **planes, int type, int width, int height, int ksize)
{
    moveLevels(planes[0], planes[1], planes[2], size_t(width) * size_t(height), level, 1, col, row, &num, &den, type,
               width, height, ksize / 2);
}

void FilterDenoiseBilateralEngine::GetJkB(const float *W, const float *J, const float *table, float *JB, int width,
                                          int height, int levels, int ksize, int threads)
{
    // Each level's walk is its own: the levels go to the threads in bands, and a
    // band walks up to kWalkLevels of its levels together.
    CoParallel::inBands(levels + 1, std::max(1, threads), [&](int first, int end) {
        for (int level = first; level < end; level += kWalkLevels)
            walkLevels(W, J, table, JB, width, height, ksize, level, std::min(kWalkLevels, end - level));
    });
}

void FilterDenoiseBilateralEngine::GetUnitedResult(const float *src, const float *JB, float *dst, int width,
                                                   int height, int levels, int, int threads)
{
    const size_t plane = size_t(width) * size_t(height);
    const int g = 256 / levels;
    CoParallel::inBands(height, std::max(1, threads), [&](int firstRow, int endRow) {
        for (size_t i = size_t(firstRow) * size_t(width); i < size_t(endRow) * size_t(width); ++i) {
            const float I = src[i];
            int l = int(I / g);
            l = l < 0 ? 0 : (l > levels - 1 ? levels - 1 : l);
            const float b = float(l * g);
            const float lo = JB[l * plane + i], hi = JB[(l + 1) * plane + i];
            const float a0 = lo < 0 ? I : lo, a1 = hi < 0 ? I : hi;
            dst[i] = (a1 * (I - b) + a0 * (b + g - I)) / g;
        }
    });
}

void FilterDenoiseBilateralEngine::GetImageContent(const float *src, float *dst, int width, int height)
{
    std::memcpy(dst, src, size_t(width) * size_t(height) * sizeof(float));
}
