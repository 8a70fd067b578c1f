/*
 * Provides the pieces around the bilateral grid: zeroed blocks for its cells, the value span that
 * sets its depth, and the two sigmas that set its cell size. A strength goes through getRangeSigma
 * and getSpaceSigma, and the channel's extremes through getElementMinMax, before a grid is sized
 * and its storage taken from newGridBlock. The functions keep no state between calls.
 */
#include "FilterDenoiseFastLBFEngine.h"

#include "ImageUtil.h"
#include "KernelSimd.h"

#include <cstdint>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

void *FilterDenoiseFastLBFEngine::newGridBlock(size_t count, size_t size)
{
    void *data = ImageUtil::newZeroedBuffer(count, size);
    if (!data)
        return nullptr;
    const size_t bytes = count * size;
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    // The populate call takes page-aligned bounds, so the start is rounded up and the end down: a
    // block of 0x3000 bytes at 0x1010 gives 0x2000 to 0x4000. The partial pages at both ends are
    // left to fault in later. If the call fails, as on a kernel that does not know the flag, the
    // memset below touches the pages instead.
    const uintptr_t page = 4096;
    const uintptr_t begin = (uintptr_t(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(data) + bytes) & ~(page - 1);
    if (end <= begin || madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE) == 0)
        return data;
#endif
    std::memset(data, 0, bytes);
    return data;
}

void FilterDenoiseFastLBFEngine::getElementMinMax(const std::vector<double> &values, double &min, double &max,
                                                  double &delta)
{
    getElementMinMax(values.data(), values.size(), min, max, delta);
}

namespace {

typedef double v4dMinMax __attribute__((vector_size(32)));

// Sixteen running minima and maxima side by side, each lane starting from the
// first value, so that no comparison waits for the last: the same extremes as
// one pass from the left (a value that is not a number is never taken, unless it
// is the first).
LV_KERNEL_CLONES void minMaxOfValues(const double *values, size_t count, double &min, double &max)
{
    // The first value is read at once, so count must be at least 1; getElementMinMax returns early
    // for an empty list.
    const v4dMinMax first = {values[0], values[0], values[0], values[0]};
    v4dMinMax lo[4] = {first, first, first, first}, hi[4] = {first, first, first, first};
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        for (int k = 0; k < 4; ++k) {
            v4dMinMax v;
            std::memcpy(&v, values + i + 4 * k, sizeof v);
            lo[k] = v < lo[k] ? v : lo[k];
            hi[k] = v > hi[k] ? v : hi[k];
        }
    }
    double l = values[0], h = values[0];
    for (int k = 0; k < 4; ++k) {
        for (int j = 0; j < 4; ++j) {
            l = lo[k][j] < l ? lo[k][j] : l;
            h = hi[k][j] > h ? hi[k][j] : h;
        }
    }
    // The tail that fills no block of sixteen: of 35 values, 32 go through the lanes and 3 through
    // here.
    for (; i < count; ++i) {
        const double v = values[i];
        l = v < l ? v : l;
        h = v > h ? v : h;
    }
    min = l;
    max = h;
}

} // namespace

void FilterDenoiseFastLBFEngine::getElementMinMax(const double *values, size_t count, double &min, double &max,
                                                  double &delta)
{
    if (count == 0) {
        min = max = delta = 0;
        return;
    }
    minMaxOfValues(values, count, min, max);
    delta = max - min;
}

int FilterDenoiseFastLBFEngine::getRangeSigma(double strength)
{
    if (strength < 10)
        return int(strength * 5 / 10 + 5);
    // Strength 40 gives 30 * 60 / 100 + 10 = 28, which the worker divides by 100.
    return int((strength - 10) * 60 / 100 + 10);
}

int FilterDenoiseFastLBFEngine::getSpaceSigma(double strength)
{
    if (strength <= 7)
        return 2;
    if (strength <= 9)
        return 3;
    if (strength <= 19)
        return 4;
    if (strength <= 47)
        return 5;
    if (strength <= 70)
        return 6;
    return 7;
}
