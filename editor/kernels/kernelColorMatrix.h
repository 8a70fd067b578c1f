#pragma once

#include <cstdint>

class ColorMatrix;

// 0 scale, 1 scale and offset, 2 grey, 3 full: the cheapest arithmetic that gives
// the matrix's result, chosen once per band (and passed to the GPU program).
int colorMatrixMode(const ColorMatrix &matrix);
// One premultiplied pixel 0xAARRGGBB through the matrix in the given mode,
// channels truncated and clamped to 0..255, without the premultiplied clamp.
uint32_t applyColorMatrixPixel(const ColorMatrix &matrix, int mode, uint32_t pixel);
