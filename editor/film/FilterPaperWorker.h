#pragma once

#include "FilterWorker.h"

// The photo printed on a paper: the paper picture "path", resized to the photo,
// moves each pixel's lightness by how far the paper's red level lies from "base",
// "amount" in twentieths (20 multiplies the lightness by level / base). Papers are
// read only below the paper folder of the resource bundle, through the image
// layer's size-capped reader; any other path, or a paper that cannot be read,
// gives the photo back unchanged. A base below 1 counts as 1, so no level divides
// by zero.
class FilterPaperWorker : public FilterWorker
{
public:
    FilterPaperWorker();

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;

    // The folder papers are read from (before the resource mapping).
    static QString paperRoot();
};
