#pragma once

#include "FilterWorker.h"

// Keeps a cut-out's soft mask in step with its sharp mask after a brush stroke: the
// sharp mask around "maskRect" (mask pixels) is softened again ("BlurAlpha8" with
// FilterCutoutFloodfillWorker's radius and tone table for the mask's size) and the
// stroke's rectangle grown by that radius is copied into the soft mask behind
// "blurImage" (a QImage*, Alpha8, the mask's size), in place. The ring of another
// radius around it gives the blur its neighbours. Always returns a null image; a
// null mask, a missing or mis-sized "blurImage" or a rectangle off the mask does
// nothing.
class FilterCutoutBrushWorker : public FilterWorker
{
public:
    // The mask itself: it must reach processImage as Alpha8.
    QImage prepareSourceImage(const QImage &image) override;
    QImage processImage(const QImage &mask, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
};
