#pragma once

#include "FilterWorker.h"

// Pure black and white pixels (alpha kept) whose density suggests the grey
// tones, by "ditherType": 0 a plain threshold at T, 1 and 2 the ordered 4 x 4 and
// 8 x 8 matrices against 2T (the "Dither" kernel over row bands), 3 to 11 error
// diffusion (right-below weights, Floyd-Steinberg, Jarvis-Judice-Ninke, Stucki,
// Burkes, Sierra, two-row Sierra, Sierra Lite, Atkinson) row by row on the
// controller thread, each pixel depending on those before it. T is one above the
// median luminance (calculateOptimalThreshold). A type outside 0 to 11 gives a
// copy; a diffusion whose error buffer cannot be had gives a null image.
class FilterDitherWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;

    // One above the median luminance (0.299 R + 0.587 G + 0.114 B, truncated); 220
    // when the median is above 253.
    static int calculateOptimalThreshold(const QImage &image);
    // The ordered matrix of side 4 or 8, row by row (null for another side).
    static const int *orderedMatrix(int side);

    // The error diffusion of type 3 to 11 on premultiplied ARGB32 source at threshold.
    // errors, when given, is the caller's zeroed buffer of one float per pixel and
    // keeps the error each pixel received; otherwise one is allocated (a null image
    // when it cannot be). worker, when given, reports progress and is polled for
    // cancellation after each row.
    static QImage diffuse(const QImage &source, int type, int threshold, float *errors = nullptr,
                          FilterWorker *worker = nullptr, int progressStart = 0, int progressEnd = 100);
};
