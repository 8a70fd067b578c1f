#pragma once

#include "FilterWorker.h"

// Black and white, by an adaptive local threshold or one fixed level.
//
// Pre-processing (adaptive mode, or a non-zero "blur"): grey with a slight
// brightness and contrast lift, then a 3 x 3 median ("median") or a grey blur of
// "blur" x the shorter side / 960 pixels. "preimage", when it holds a void
// pointer to a QImage, is the caller's cache of that result: used when it holds
// an image of the source's size, filled otherwise.
//
// Adaptive ("adaptive" true): white where the grey is above the mean of its
// neighbourhood ("radius" x the shorter side / 960 pixels; 0 means 21) less
// "delta" (0 means 8). Fixed: white where the luminance reaches "threshold"; -1
// computes Otsu's level, written to the int that "threshold_buf" points to when it
// holds a void pointer. The fixed mode thresholds the pre-processed image only
// with a non-zero "blur". Black and white keep each pixel's alpha.
//
// Ten preset levels, "1" to "10", the eighth the default (radius 100, tolerance 3).
class FilterThresholdWorker : public FilterWorker
{
public:
    FilterThresholdWorker();

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    ActionProperty presetActionProperty() const override;
    FilterParamSpec parameterSpec() const override;

    // Otsu's level of the luminance (11 R + 16 G + 5 B) / 32: the first level of
    // the upper class, so that a picture of two tones splits between them; 0 when
    // the picture has a single tone.
    int getOtsuThreshold(const QImage &image, int progressStart, int progressEnd);
    QImage preProcessImage(const QImage &source, QImage &scratch, const QVariantMap &parameters, int progressStart,
                           int progressEnd);
    QImage postProcessImage(const QImage &pre, QImage &scratch, const QVariantMap &parameters, int progressStart,
                            int progressEnd);
    // The level from a 256-bin luminance histogram.
    static int otsuLevel(const unsigned int *bins);
};
