#pragma once

class FilterThreadWorker;

// The weighted median of one 8-bit plane guided by itself: every pixel becomes
// the value at which the weights of the (2r + 1)^2 window (clipped to the plane)
// below and above balance, a neighbour of value v weighing wMap[f * 256 + v] for
// a centre of value f.
class FilterWeightedMedianEngine
{
public:
    // Window radius for a weight sigma: 1, 2, 3, 4, 5, 7, 9 or 11.
    static int GetRadius(double sigma);
    // Fills the nF x nF weights (symmetric): 1 Gaussian of the distance, 2 and 3
    // its reciprocals, 4 and 6 equal, 5 the ratio of the two levels; another type
    // leaves the table as it is.
    static void featureIndexing(float *wMap, int nF, float sigma, int weightType);
    // The whole plane on the calling thread; nF and nI must be 256 (another count
    // leaves out untouched).
    static void filterCore(unsigned char *image, unsigned char *out, int width, int height, float *wMap, int radius,
                           int nF, int nI);
    // filterCore with the weights of featureIndexing(sigma 95.5, weightType).
    static void run_median(unsigned char *src, unsigned char *dst, int width, int height, int radius,
                           int weightType);
};

// The columns first .. last - 1 of a width x height plane, each scanned from the
// top down; the column routine of the "WeightedMedian" kernel and of filterCore.
// runner (may be null) takes a progress step per column and is polled for a
// cancel; false when it was cancelled.
bool weightedMedianColumns(const float *wMap, const unsigned char *src, unsigned char *dst, int width, int height,
                           int radius, int first, int last, FilterThreadWorker *runner);
