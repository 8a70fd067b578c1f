/*
 * Builds a table of weights between pairs of byte levels and hands it, with the full column range,
 * to weightedMedianColumns, which does the actual filtering. Nothing is kept between calls:
 * run_median allocates the table, fills it and only then filters with it.
 */
#include "FilterWeightedMedianEngine.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Upper bounds are inclusive: 9 gives 1, 9.5 gives 2. A NaN fails every comparison and gets 11.
int FilterWeightedMedianEngine::GetRadius(double sigma)
{
    if (sigma <= 9)
        return 1;
    if (sigma <= 19)
        return 2;
    if (sigma <= 47)
        return 3;
    if (sigma <= 61)
        return 4;
    if (sigma <= 71)
        return 5;
    if (sigma <= 81)
        return 7;
    if (sigma <= 91)
        return 9;
    return 11;
}

void FilterWeightedMedianEngine::featureIndexing(float *wMap, int nF, float sigma, int weightType)
{
    if (!wMap || nF <= 0 || weightType < 1 || weightType > 6)
        return;
    for (int i = 0; i < nF; ++i) {
        // Starting at i keeps d from going negative; the mirrored write below fills the other
        // triangle.
        for (int j = i; j < nF; ++j) {
            const int d = j - i;
            float w = 1.0f;
            switch (weightType) {
            case 1:
                // With sigma 95.5, levels 191 apart (two sigmas) weigh exp(-2), about 0.135.
                w = std::exp(-float(d) * float(d) / (2.0f * sigma * sigma));
                break;
            case 2:
                w = 1.0f / (float(d) + sigma);
                break;
            case 3:
                w = 1.0f / (float(d) * float(d) + sigma * sigma);
                break;
            case 5:
                w = float(double(std::min(i, j)) / double(std::max(i, j)));
                break;
            default:
                w = 1.0f;
                break;
            }
            // The cast comes first so that the product is formed in 64 bits.
            wMap[(long long)i * nF + j] = w;
            wMap[(long long)j * nF + i] = w;
        }
    }
}

void FilterWeightedMedianEngine::filterCore(unsigned char *image, unsigned char *out, int width, int height,
                                            float *wMap, int radius, int nF, int nI)
{
    if (nF != 256 || nI != 256)
        return;
    // Without a runner nothing can cancel the scan, so the returned flag is dropped.
    weightedMedianColumns(wMap, image, out, width, height, radius, 0, width, nullptr);
}

void FilterWeightedMedianEngine::run_median(unsigned char *src, unsigned char *dst, int width, int height, int radius,
                                            int weightType)
{
    std::vector<float> wMap(256 * 256, 0.0f);
    featureIndexing(wMap.data(), 256, 95.5f, weightType);
    filterCore(src, dst, width, height, wMap.data(), radius, 256, 256);
}
