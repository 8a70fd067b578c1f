#pragma once

#include "FilterWorker.h"

// Frosted and stained glass, by "type": 0 scatters every pixel by a smoothed
// value noise ("Glass"), 1 cuts the picture into stained-glass cells ("StainedGlass"
// over FilterStainedGlassEngine) with the grid "number" (3, 4, 6 or 8; another
// number a random grid), jittered points when "random", and dark leading when
// "border". "radius" (1 to 100) is the scatter or the cell size, stated for a
// picture whose shorter side is 960 pixels.
class FilterGlassWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;

    // The side of a stained-glass cell for radius on a picture of that size: 5 at least.
    static float cellSize(int radius, const QSize &size);
};
