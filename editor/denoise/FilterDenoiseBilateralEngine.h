#pragma once

// A bilateral filter of one float plane (values 0..256) by intensity levels:
// range weights W and weighted values J per level, their spatial sums walked in
// a zig-zag with running sums, and the result interpolated between the two
// levels around each value. Static operations only; every buffer lives for one
// call. The operations that take threads split their pixels' rows (or, for the
// walks, the levels) over that many threads, the caller's among them; their
// results do not depend on the number.
class FilterDenoiseBilateralEngine
{
public:
    // Whole filter of src into dst with a window of ksize and 16 level steps;
    // false (dst untouched) when the buffers cannot be had or the sizes are bad.
    static bool doBilateralFilter(const float *src, float *dst, int width, int height, int ksize, float sigmaS,
                                  float sigmaR, int threads = 1);
    // table[i * (ksize / 2 + 1) + j] = exp(-(i^2 + j^2) / (2 sigmaS^2)) / sqrt(2 pi sigmaS^2).
    static void GetParamDistance(float *table, int ksize, float sigmaS);
    // levels + 1 planes, level j at value (256 / levels) * j.
    static void GetWkJk(const float *src, float *W, float *J, int width, int height, int levels, float sigmaR,
                        int threads = 1);
    // Spatially filtered ratios J / W per level; where a level's weight sum is 0
    // the ratio is written as -1 (no value), which GetUnitedResult replaces by
    // the pixel's own value.
    static void GetJkB(const float *W, const float *J, const float *table, float *JB, int width, int height,
                       int levels, int ksize, int threads = 1);
    // One window edge added (type 1 row, 2 column) or subtracted (-1, -2) to the
    // running sums of a level; planes holds J, W and the spatial table.
    static void DealMove(int level, int col, int row, float &num, float &den, const float **planes, int type,
                         int width, int height, int ksize);
    static void GetUnitedResult(const float *src, const float *JB, float *dst, int width, int height, int levels,
                                int, int threads = 1);
    static void GetImageContent(const float *src, float *dst, int width, int height);
};
