#pragma once

// What the local Laplacian kernels and the operator's pyramid drivers share: the
// 5 x 5 filter, the log response of the 8-bit codes, the two algebra functions
// and the rows of one pyramid step.
//
// A coarse plane of cw x ch samples belongs to a fine plane of fw x fh with
// cw = (fw + 1) / 2 and ch = (fh + 1) / 2; both are at least 2 samples wide and
// high. Coarse sample (x, y) is centred on fine sample (2x, 2y). At a border only
// the taps inside the plane count, and the sum is divided by the fixed sum of
// the taps used.

namespace KernelLaplacian {

// The outer product of (0.05, 0.25, 0.4, 0.25, 0.05), row by row.
extern const float s_laplacianFilter[25];
// The natural logarithm of each code's linear light, code 128 giving (about) 0.
extern const float s_laplacianLogResponse[256];

using Algebra = float (*)(float, float);
float difference(float a, float b);
float sum(float a, float b);

// Coarse row y of a downsampling step: dst(x, y) = (the taps' sum + dst(x, y)) /
// the used taps' sum. fine is the whole fine plane.
void downsampleRow(const float *fine, int fw, int fh, float *coarseRow, int y, const float *filter);

// Fine row Y of an upsampling step: fineRow(X) = algebra(fineRow(X), v) with v the
// interpolation of the coarse plane (cw x ch). algebra must be difference or sum
// (any other function leaves the row as it is).
void upsampleRow(const float *coarse, int cw, int ch, float *fineRow, int fw, int Y, const float *filter,
                 Algebra algebra);

} // namespace KernelLaplacian
