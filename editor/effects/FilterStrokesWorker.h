#pragma once

#include "FilterWorker.h"

// Brush strokes (FilterStrokesEngine, the "Strokes" kernel): "type" 0 sprayed
// strokes, 1 crosshatch, 2 squares, 3 discs; "amount" (1 to 100) the stroke size,
// "angle" (degrees) of the lines, "radius" (0 to 100) their thickness. The
// strokes sit where they sat for the same photo size and amount; their scatter
// differs from run to run.
class FilterStrokesWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;
};
