#pragma once

#include "FilterWorker.h"

// One step of patch-match inpainting: the kernel "InpaintPatch" over "num" items
// with the caller's parameters (its "func" picks the step; the planes it works on
// are pointers among them) and the image, when not null, as the request's source.
// Always returns a null image.
class FilterInpaintPatchWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
};
