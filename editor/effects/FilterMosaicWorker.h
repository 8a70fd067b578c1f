#pragma once

#include "FilterWorker.h"

// Mosaics of cells filled with their average colour ("Mosaic" and "MosaicTriangle"
// kernels, two mixed half and half by "Blend"), by "type": 0 square cells; 1 and
// 2 the mix of two mosaics whose cell columns lean left and right, steeply or
// flatly; 3 the mix of a leaning mosaic with the square one. "amount" (1 to 100)
// sets the cell size, stated for the shorter side of the photo.
class FilterMosaicWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;

    // The cell side in pixels for amount on a photo of that size: 1 at least.
    static int cellSize(int amount, const QSize &size);

    // The square mosaic with cells of side cell, the grid moved left by offsetX.
    QImage mosaicImage(const QImage &image, const QVariantMap &parameters, int cell, int offsetX, int progressStart,
                       int progressEnd);
    // The leaning mosaic in direction (-1 or +1), at the lean "rate" of parameters.
    QImage mosaicTriangleImage(const QImage &image, const QVariantMap &parameters, int cell, int direction,
                               int progressStart, int progressEnd);
};
