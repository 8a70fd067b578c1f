#pragma once

// ColorUtil::RgbToLab over a row of 32-bit pixels, several pixels at a time with
// cube roots of its own, and the single-pixel conversion for the few pixels whose
// floats their difference could change, so that every value has the bits of the
// single-pixel conversion. L, a and b of pixel x go to L[x·step], a[x·step] and
// b[x·step]: a table of three values a pixel (step 3) or three planes (step 1).

#include <cstdint>

namespace KernelLab {

void rgbToLabRow(const uint32_t *src, float *L, float *a, float *b, int step, int width);

} // namespace KernelLab
