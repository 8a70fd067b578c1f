#pragma once

#include "FilterColorWorker.h"

// The levels tool's worker: the "level" of the composite and each colour,
// through its three tables.
class FilterLevelWorker : public FilterLutWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;
};
