#pragma once

#include "FilterWorker.h"

// Colour pencil sketch: the photo colour-dodged with its own negative spread out by
// an erosion of (amount + 10) / 10 pixels ("amount" 10 .. 100 from the panel). Flat
// areas turn white and the edges keep their colours as strokes. The photo goes
// through in strips of rows, each strip's negative held only while it is eroded
// into the result, so that the run holds the result and one strip beside the
// source. Each strip's share of the progress range is split 20 %, 60 %, 20 %
// between the negative, the erosion and the blend.
class FilterColorPencilWorker : public FilterWorker
{
public:
    FilterColorPencilWorker() = default;

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;
};
