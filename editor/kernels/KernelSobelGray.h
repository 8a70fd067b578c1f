#pragma once

#include <cstdint>

// What the grey Sobel kernels share: the grey lines their 3 x 3 sums read.
namespace KernelSobelGray {

// The grey level (red weighted by alpha) of a row of width pixels into out[1 ..
// width], with the end pixels repeated once on either side (out[0] and
// out[width + 1]).
void loadRow(const uint32_t *src, int width, int32_t *out);

// The horizontal and vertical 3 x 3 Sobel sums about t[1], m[1], b[1] of three
// such lines: X from left minus right, Y from bottom minus top.
inline void gradient(const int32_t *t, const int32_t *m, const int32_t *b, int &X, int &Y)
{
    X = (t[0] + 2 * m[0] + b[0]) - (t[2] + 2 * m[2] + b[2]);
    Y = (b[0] + 2 * b[1] + b[2]) - (t[0] + 2 * t[1] + t[2]);
}

} // namespace KernelSobelGray
