#pragma once

#include "FilterWorker.h"

// Newsprint halftone: every colour channel printed as a screen of round dots of
// "cellWidth" pixels, each screen turned by its own angle, through a
// FilterNewsprintEngine that the "Newsprint" kernel renders row by row.
class FilterNewsprintWorker : public FilterWorker
{
public:
    FilterNewsprintWorker() = default;

    // A new premultiplied image of the source's size; null when the engine's
    // matrices cannot be allocated.
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;
};
