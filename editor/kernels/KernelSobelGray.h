#pragma once

#include <cstdint>

// What the grey Sobel kernels share: the grey lines their 3 x 3 sums read.
namespace KernelSobelGray {

// The grey level (red weighted by alpha) of a row of width pixels into out[1 ..
// width], with the end pixels repeated once on either side (out[0] and
// out[width + 1]).
void loadRow(const uint32_t *src, int width, int32_t *out);

} // namespace KernelSobelGray
