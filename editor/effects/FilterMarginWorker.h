#pragma once

#include "FilterWorker.h"

// The margin tool's worker: the picture framed by "marginTop", "marginBottom",
// "marginLeft" and "marginRight" pixels of the "backgroundBrush" fill (a CoBrush
// text form; opacity 0 leaves the margin transparent), outside the picture (a
// larger canvas) or with "inside" over its edges (the same size), its corners
// rounded by "round" pixels. Margins and radius count up to kMaxMargin; no margin
// and no radius give the input itself; an output larger than the scale worker's
// pixel limit, or one that cannot be allocated, gives a null image.
class FilterMarginWorker : public FilterWorker
{
public:
    static constexpr int kMaxMargin = 65535;

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;
};
