#pragma once

#include "FilterWorker.h"

// Local, contrast-limited equalization of the lightness: each pixel's HSL
// lightness mapped through the clipped cumulative histogram of the window around
// it, the histograms taken on a copy whose shorter side is at most 960 pixels.
// "amount" (0 .. 100) sets the clip level, "radius" the window's side on such a
// copy, "saturation" (percent) changes the saturation with the new lightness.
//
// A run needs 256 bytes a pixel of the reduced copy for its distributions; a
// picture that would need more than 2 GiB (a very long panorama), or memory that
// cannot be had, fails the run (a null image).
class FilterHistogramEqualizationWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;

    // The reduced copy: the image itself when its shorter side is 960 or less, else
    // a bilinear resampling to reducedSize().
    QImage scaleImage(const QImage &image, const QVariantMap &parameters, int progressStart, int progressEnd);

    static QSize reducedSize(const QSize &size);
    // The window side for a radius on a picture of that size (at least 1).
    static int windowSize(const QSize &size, int radius);
    // The most a bin may hold of its window, for an amount.
    static double clipLevel(int amount);
    // The largest distribution table a run allocates, in bytes.
    static constexpr qint64 kMaxTableBytes = qint64(1) << 31;
};
