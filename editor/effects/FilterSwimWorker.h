#pragma once

#include "FilterWorker.h"

// Under water: every pixel taken from a position moved by a field, the sine waves
// of the "Underwater" kernel, or for "type" 0 the Perlin turbulence of the "Swim"
// kernel. "amount" (1 to 100) is the strength and "turbulence" (1 to 100) the
// phase of the waves or the depth in the turbulence; both scale with the longer
// side over 960 pixels ("rate"), so that a preview looks like the photo. The
// noise tables follow from the seed 345, so an action always gives one picture.
class FilterSwimWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;

    // max(width, height) / 960.
    static float rate(const QSize &size);
};
