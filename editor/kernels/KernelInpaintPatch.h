#pragma once

// The patch-match steps of the "InpaintPatch" kernel that work on one pixel: the
// distance between two patches and the two ways a pixel's match improves.
//
// Images are planar floats: plane c of a w × h image starts at c·w·h and pixel
// (x, y) of it is at c·w·h + y·w + x. The matched image has three planes (L, a, b),
// the occlusion map and the feature images (gradient magnitudes) one. A shift map
// has three planes: the displacement dx, dy of each pixel's match (whole numbers,
// read truncated) and the distance between the pixel's patch and the patch at
// (x + dx, y + dy). The valid area holds the centres whose whole patch lies in the
// level: hpw ≤ x < w − hpw and hph ≤ y < h − hph, with hpw = pw / 2 and hph = ph / 2.
//
// Bands of one step share the shift map and, while a level is rebuilt, the image:
// those elements are read and written as whole 32-bit words with relaxed atomic
// accesses, so a reader sees either the old or the new value.

#include <QSize>

namespace InpaintPatch {

// The largest finite float: the distance of a pixel without a valid match.
constexpr float kNoDistance = 3.4028235e38f;

// The scale D of the closeness weights exp(−d / D) of candidates whose distances,
// count of them, are sorted ascending: 2σ², σ the square root of the distance at
// the percentile (0 … 1, the entry ⌊(count − 1) · percentile⌋), at least 0.1.
float closenessScale(const float *sorted, int count, float percentile);

// The distance between the patch centred at A and the patch centred at B: the sum
// over A's pixels inside the level (with partial, only those whose occlusion is
// not 1) of the squared differences of the three image planes and, when gradX is
// given, 50 times those of the feature images, each divided by the number of
// pixels compared. −1 as soon as the sum passes bound (−1: no bound); a sum equal
// to the bound is returned. B must be in the valid area.
float patchDistance(const float *image, const float *occ, const float *gradX, const float *gradY, int xA, int yA,
                    float bound, int xB, int yB, const QSize &size, const QSize &patchSize, bool partial);

// One propagation step at (x, y): the matches of the left and upper neighbours
// (right and lower ones on an odd iteration), moved to (x, y), replace the
// pixel's match when strictly closer.
void propagatePatch(float *shiftMap, const float *image, const float *occ, const float *gradX, const float *gradY,
                    int iteration, int x, int y, const QSize &size, const QSize &patchSize, bool partial);

// One random search at (x, y) unless mod(x, y) is 0: for each radius a centre
// drawn (from the calling thread's generator) within that radius of the current
// match replaces it when it is at least as close.
void randomSearchPatch(float *shiftMap, const float *image, const float *occ, const float *mod, const float *gradX,
                       const float *gradY, int x, int y, const float *radii, int radiusCount, const QSize &size,
                       const QSize &patchSize, bool partial);

// Grey dilation (the largest) or erosion (the smallest) of a w × h plane: each pixel
// and the pixels at the element's offsets (x offsets, then y offsets, one per
// entry of elementSize) that fall inside the plane.
void morphology(const float *src, float *dst, const float *element, const QSize &size, const QSize &elementSize,
                bool dilate);

// Rows y0 .. y1 - 1 of the convolution of planeCount planes (width x height each,
// one after the other) with a kernelWidth x kernelHeight kernel (centred at
// kernelWidth / 2, kernelHeight / 2), normalised by the weights of the sources that
// count: inside the plane and, with occ (of a plane's size; null: none), where occ
// is exactly 0; 0 where none counts. Each pixel adds its sources column by column, a
// column row by row. out is the first plane of planes laid out alike.
void maskedConvolutionRows(const float *planes, int planeCount, const float *occ, const float *kernel, int width,
                           int height, int kernelWidth, int kernelHeight, int y0, int y1, float *out);

// One row of the masked box mean over kernelWidth columns (x − kw/2 … x − kw/2 +
// kw − 1): the mean of the row's values inside it whose occlusion (the row's, null:
// none) is 0, or 0 when none is.
void boxMeanRow(const float *src, float *dst, const float *occ, int width, int kernelWidth);

// Columns x0 … x1 − 1 of a plane's masked box mean over kernelHeight rows; in place
// when src is dst, where the rows above take part with their new values.
void boxMeanColumns(const float *src, float *dst, const float *occ, int width, int height, int kernelHeight, int x0,
                    int x1);

} // namespace InpaintPatch
