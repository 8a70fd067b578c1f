#pragma once

// The engine of the dilation and erosion kernels: the extreme (maximum or
// minimum) of each byte of packed pixels over square windows, and the band loops
// of the three kinds of window.
//
// The extreme over a square is the extreme over its rows of the column extremes,
// each window clipped at the image borders, so both directions use running
// extremes over blocks of `size` lines: with P the extreme from the start of a
// block and S the extreme to its end, a window that spans two blocks is
// extreme(S[first], P[last]). Along the rows, windows up to 16 wide take the
// extreme of shifted loads instead, which costs less for them than the scans; the
// cost per pixel stays bounded whatever the window.

#include "FilterThreadWorker.h"
#include "FilterThreadWorkerReq.h"

#include <QVariantMap>
#include <cstdint>
#include <memory>

namespace KernelMorphology
{

// Windows of a rows x columns image: for pixel (x, y) the columns x - before ..
// x - before + size - 1 and the rows likewise, clipped at the borders; size >= 1,
// 0 <= before < size. Rows are asked for in increasing order.
class SquareExtremes
{
public:
    SquareExtremes(const uint32_t *src, int width, int height, int size, int before, bool maximum);
    ~SquareExtremes();
    SquareExtremes(const SquareExtremes &) = delete;
    SquareExtremes &operator=(const SquareExtremes &) = delete;

    // The extremes of row y's windows, width pixels, valid until the next call.
    const uint32_t *row(int y);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

enum class Window {
    Integer, // "kernelSize" an int s: offsets -s/2 .. s - s/2 - 1
    Fractional, // "kernelSize" a float: two odd windows blended
    Grey, // as Fractional, on the red channel, written grey
};

// The CPU band of one of the six kernels.
void runBand(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, Window window,
    bool maximum);

// The GPU path over the whole image: program file and function, recording margins
// and the offsets of each piece so that windows see the rows of neighbouring pieces.
bool gpuPath(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, Window window,
    const char *file, const char *function);

// The odd sizes of a fractional window k > 1: Z = ceil(k), plus one when even;
// d = Z / 2; the inner extreme (offsets -(d - 1)..d - 1) weighs v = (Z - k) * 0.5
// and the outer one (offsets -d..d) 1 - v.
struct FractionalWindow {
    int Z = 0;
    int d = 0;
    float v = 0;
    float w = 0;
    explicit FractionalWindow(float k);
};

// The largest window the declarations admit.
constexpr int kMaxKernelSize = 64;

} // namespace KernelMorphology
