#pragma once

#include "FilterWorker.h"

#include <memory>

// Removes small dark spots (freckles, blemishes) that the user brushed over: an
// adaptive threshold of the rectangle "srcRect" finds them ("detail" 0, 1 or 2;
// others act as 1), "erode" grows them by a pixel to the right and downwards, and
// the brushed pixels ("maskImage", an 8-bit mask of the photo's size) that lie on
// a spot are filled by fast patch-match inpainting. "viewThreshold" paints the
// spots and the unbrushed part of the rectangle red instead. Returns the whole
// photo; without a spot under the brush, or without a usable rectangle or mask,
// the photo unchanged.
class FilterFreckleRemovalWorker : public FilterWorker
{
public:
    FilterFreckleRemovalWorker();
    ~FilterFreckleRemovalWorker() override;

    QImage processImage(const QImage &source, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;

    // The detector's parameters for a detail level and the photo-to-rectangle scale.
    static QVariantMap detectionParameters(int detail, double scale);

private:
    // Created by class name: the filler lives in a peer folder.
    std::unique_ptr<FilterWorker> mInpaintWorker;
    std::unique_ptr<FilterWorker> mThresholdWorker;
    std::unique_ptr<FilterWorker> mErodeWorker;
};
