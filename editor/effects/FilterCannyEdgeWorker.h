#pragma once

#include "FilterWorker.h"

// An edge map in the manner of the Canny detector: grey, blurred, Sobel gradients
// with their directions, the local maxima along each gradient kept, and that
// ridge lifted above the plain gradient strength. Black edges on white, or with
// "reverse" white edges on black; "amount" is the gradient gain in fiftieths (0
// or missing: 9). Progress is reported by the grey, blur and gradient steps over
// shares of 0.1, 0.5 and 0.1 of the range.
class FilterCannyEdgeWorker : public FilterWorker
{
public:
    FilterCannyEdgeWorker() = default;

    // A new opaque grey image of the source's size; null when a buffer cannot be
    // allocated.
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;

    // The gradient steps one at a time over whole images, as the edge map's last
    // step runs them together over row bands (CannyEdge): sobelImage, then
    // nonMaxSuppImage of its result, then thresholdImage of both.
    //
    // The gradient magnitude of grey (its red channel) times amount / 50, white on
    // black; the direction of each pixel's gradient in degrees goes into angles
    // (width x height floats).
    QImage sobelImage(const QImage &grey, float *angles, int amount, int progressStart, int progressEnd);
    // The magnitude where it is at least as large as both neighbours across its
    // direction (from angles), else 0.
    QImage nonMaxSuppImage(const QImage &magnitude, const float *angles);
    // Per pixel s = min(255, magnitude + 150 where suppressed is above 8): s with
    // "reverse", else 255 - s. Works in suppressed's pixels when nothing else
    // shares them.
    QImage thresholdImage(const QImage &magnitude, QImage suppressed, const QVariantMap &parameters);
};
