#include "FilterDenoiseBilateralEngine.h"

#include "CoParallel.h"
#include "KernelSimd.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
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
    }
}

} // namespace

bool FilterDenoiseBilateralEngine::doBilateralFilter(const float *src, float *dst, int width, int height, int ksize,
                                                     float sigmaS, float sigmaR, int threads)
{
    if (!src || !dst || width <= 0 || height <= 0 || ksize < 1 || !(sigmaS > 0) || !(sigmaR > 0))
        return false;
    const int levels = 16, half = ksize / 2;
    const size_t plane = size_t(width) * size_t(height), planes = plane * (levels + 1);
    Floats table = floats(size_t(half + 1) * (half + 1)), W = floats(planes), J = floats(planes),
           JB = floats(planes);
    if (!table || !W || !J || !JB)
        return false;
    GetParamDistance(table.get(), ksize, sigmaS);
    GetWkJk(src, W.get(), J.get(), width, height, levels, sigmaR, threads);
    GetJkB(W.get(), J.get(), table.get(), JB.get(), width, height, levels, ksize, threads);
    GetUnitedResult(src, JB.get(), dst, width, height, levels, 0, threads);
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
