#pragma once

#include "FilterWorker.h"

// Wraps the photo, taken as a panorama, into a small planet with the "TinyPlanet"
// kernel ("zoom", "angle", "twist", "flip", "mirror"). Unless "mirror" is on, the
// panorama's ends are joined first: "blend" (0..1) of a quarter of the width is cut
// off at the right and cross-faded into the left edge, so the planet closes
// without a seam. The result keeps the source's size.
class FilterTinyPlanetWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &source, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;

    // What the kernel reads: the source narrowed by the cross-faded strip, or the
    // source itself when there is no seam to make; null when memory runs out.
    static QImage joinSeam(const QImage &source, const QVariantMap &parameters);
};
