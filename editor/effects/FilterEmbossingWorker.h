#pragma once

#include "FilterWorker.h"

// The emboss effect: the kernel "Embossing" over row bands, handed only "amount"
// (the relief's strength in tenths) and "bias" (added to mid grey), whatever else
// the action carries.
class FilterEmbossingWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;
};
