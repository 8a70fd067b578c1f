#pragma once

#include "FilterWorker.h"

#include <array>

// Softens an 8-bit brush mask: the "BlurAlpha8" tent blur over rows then columns
// with "radius", its results mapped through an in-out cubic tone table, so that a
// soft edge keeps its width but gets steeper. Images of any other format than
// Alpha8 come back as a copy; radius 0 returns the mask unchanged.
class FilterBrushBlurWorker : public FilterWorker
{
public:
    // Entry i = round(255 x f(i / 255)) with f the in-out cubic easing curve.
    static std::array<uchar, 256> toneTable();

    // The mask itself: it must reach processImage as Alpha8.
    QImage prepareSourceImage(const QImage &image) override;
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
};
