#pragma once

// A prepared bilateral filter of float planes, run one destination row at a
// time by "TonemapBilateral" (each band its rows). The preparing side owns every
// table and plane the body points at and keeps them alive while the kernel runs.
//
// The body reads a source padded by radius on every side (mirrored, without
// repeating the edge value), channels interleaved floats per pixel, and writes
// for every pixel of a row
//     sum over taps k of  w(k) × value(k)  /  sum over taps k of  w(k)
// with w(k) = spatialWeights[k] × the colour weight of the neighbour's distance
// from the centre pixel (the sum of the channels' absolute differences), looked
// up at distance × lookupScale in colourWeights with linear interpolation
// between the two entries around it. A position past the table (or undefined)
// reads its last interval's end.

#include <QtGlobal>

struct TonemapBilateralBody
{
    int channels = 1;                     // 1 or 3 floats per pixel
    int radius = 0;                       // of the neighbourhood, in pixels
    int taps = 0;                         // neighbourhood taps
    const int *tapOffsets = nullptr;      // taps floats: from a padded pixel to its neighbour
    const float *padded = nullptr;        // (width + 2 radius) × (height + 2 radius) pixels
    qint64 paddedStride = 0;              // floats from one padded row to the next
    float *destination = nullptr;         // width × height pixels
    qint64 destinationStride = 0;         // floats from one destination row to the next
    int width = 0;                        // pixels per row
    int height = 0;                       // rows
    const float *spatialWeights = nullptr; // taps weights
    const float *colourWeights = nullptr;  // colourEntries weights by distance × lookupScale
    int colourEntries = 0;                // at least 2
    float lookupScale = 0.0f;

    // Whether the body can run: its pointers set and its counts in range.
    bool isValid() const
    {
        return (channels == 1 || channels == 3) && radius >= 0 && taps > 0 && tapOffsets && padded && destination
               && width > 0 && height > 0 && spatialWeights && colourWeights && colourEntries >= 2 && lookupScale >= 0.0f
               && paddedStride >= qint64(width + 2 * radius) * channels && destinationStride >= qint64(width) * channels;
    }

    // Writes destination row y (0 .. height - 1).
    void runRow(int y) const;
};
