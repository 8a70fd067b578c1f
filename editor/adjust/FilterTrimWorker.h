#pragma once

#include "FilterWorker.h"

// Cuts fully transparent border rows and columns off an image: the result is a
// copy of ImageUtil::trimRect; an image without such borders comes back whole.
// Takes no parameters and reports no progress.
class FilterTrimWorker : public FilterWorker
{
public:
    FilterTrimWorker() = default;

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
};
