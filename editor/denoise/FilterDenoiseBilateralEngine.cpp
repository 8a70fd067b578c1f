#include "FilterDenoiseBilateralEngine.h"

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

} // namespace

bool FilterDenoiseBilateralEngine::doBilateralFilter(const float *src, float *dst, int width, int height, int ksize,
                                                     float sigmaS, float sigmaR)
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
    GetWkJk(src, W.get(), J.get(), width, height, levels, sigmaR);
    GetJkB(W.get(), J.get(), table.get(), JB.get(), width, height, levels, ksize);
    GetUnitedResult(src, JB.get(), dst, width, height, levels, 0);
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
                                           float sigmaR)
{
    const size_t plane = size_t(width) * size_t(height);
    const int spacing = 256 / levels;
    const double r2 = double(sigmaR) * sigmaR, scale = 1 / std::sqrt(2 * M_PI * r2);
    for (int j = 0; j <= levels; ++j) {
        const double v = double(spacing) * j;
        float *w = W + j * plane, *jj = J + j * plane;
        for (size_t i = 0; i < plane; ++i) {
            const double d = src[i] - v;
            w[i] = float(std::exp(-d * d / (2 * r2)) * scale);
            jj[i] = w[i] * src[i];
        }
    }
}

void FilterDenoiseBilateralEngine::DealMove(int level, int col, int row, float &num, float &den,
                                            const float **planes, int type, int width, int height, int ksize)
{
    const int half = ksize / 2;
    const size_t plane = size_t(width) * size_t(height);
    const float *J = planes[0] + level * plane, *W = planes[1] + level * plane, *table = planes[2];
    const float sign = type > 0 ? 1.f : -1.f;
    if (type == 1 || type == -1) {
        if (row < 0 || row >= height)
            return;
        for (int x = col - half; x <= col + half; ++x) {
            if (x < 0 || x >= width)
                continue;
            const float t = table[half * (half + 1) + std::abs(x - col)];
            const size_t i = size_t(row) * width + x;
            num += sign * t * J[i];
            den += sign * t * W[i];
        }
    } else if (type == 2 || type == -2) {
        if (col < 0 || col >= width)
            return;
        for (int y = row - half; y <= row + half; ++y) {
            if (y < 0 || y >= height)
                continue;
            const float t = table[std::abs(y - row) * (half + 1) + half];
            const size_t i = size_t(y) * width + col;
            num += sign * t * J[i];
            den += sign * t * W[i];
        }
    }
}

void FilterDenoiseBilateralEngine::GetJkB(const float *W, const float *J, const float *table, float *JB, int width,
                                          int height, int levels, int ksize)
{
    const int half = ksize / 2;
    const size_t plane = size_t(width) * size_t(height);
    const float *planes[3] = {J, W, table};
    for (int level = 0; level <= levels; ++level) {
        const float *Jl = J + level * plane, *Wl = W + level * plane;
        float *out = JB + level * plane;
        float num = 0, den = 0;
        for (int dy = 0; dy <= half && dy < height; ++dy)
            for (int dx = 0; dx <= half && dx < width; ++dx) {
                const float t = table[dy * (half + 1) + dx];
                num += t * Jl[size_t(dy) * width + dx];
                den += t * Wl[size_t(dy) * width + dx];
            }
        auto write = [&](int x, int y) { out[size_t(y) * width + x] = den > 0 ? num / den : -1.f; };
        for (int x = 0; x < width; ++x) {
            const bool down = x % 2 == 0;
            for (int step = 0; step < height; ++step) {
                const int y = down ? step : height - 1 - step;
                write(x, y);
                if (step + 1 < height) {
                    if (down) {
                        DealMove(level, x, y - half, num, den, planes, -1, width, height, ksize);
                        DealMove(level, x, y + 1 + half, num, den, planes, 1, width, height, ksize);
                    } else {
                        DealMove(level, x, y + half, num, den, planes, -1, width, height, ksize);
                        DealMove(level, x, y - 1 - half, num, den, planes, 1, width, height, ksize);
                    }
                } else if (x + 1 < width) {
                    DealMove(level, x - half, y, num, den, planes, -2, width, height, ksize);
                    DealMove(level, x + 1 + half, y, num, den, planes, 2, width, height, ksize);
                }
            }
        }
    }
}

void FilterDenoiseBilateralEngine::GetUnitedResult(const float *src, const float *JB, float *dst, int width,
                                                   int height, int levels, int)
{
    const size_t plane = size_t(width) * size_t(height);
    const int g = 256 / levels;
    for (size_t i = 0; i < plane; ++i) {
        const float I = src[i];
        int l = int(I / g);
        l = l < 0 ? 0 : (l > levels - 1 ? levels - 1 : l);
        const float b = float(l * g);
        const float lo = JB[l * plane + i], hi = JB[(l + 1) * plane + i];
        const float a0 = lo < 0 ? I : lo, a1 = hi < 0 ? I : hi;
        dst[i] = (a1 * (I - b) + a0 * (b + g - I)) / g;
    }
}

void FilterDenoiseBilateralEngine::GetImageContent(const float *src, float *dst, int width, int height)
{
    std::memcpy(dst, src, size_t(width) * size_t(height) * sizeof(float));
}
