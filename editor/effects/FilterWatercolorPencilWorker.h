#pragma once

#include "FilterWorker.h"

// Watercolour pencil: the inverted colour edges of the photo ("SobelEdge" at its
// neutral strength: dark lines on white) laid over it with the overlay blend mode,
// at 60 % ("amount" 0) to 100 % ("amount" 100). The progress range is split in
// halves between the two passes.
class FilterWatercolorPencilWorker : public FilterWorker
{
public:
    FilterWatercolorPencilWorker() = default;

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;
};
