#pragma once

#include "FilterColorWorker.h"

// The curves tool's worker: the "curve" (composite, red, green, blue) applied
// "amount" percent of the way from no change (100 when absent), through its
// three tables.
class FilterCurveWorker : public FilterLutWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;
};
