#pragma once

#include "FilterWorker.h"

// The vignette: the "Vignette" kernel darkens, lightens, dodges or burns the image
// beyond an inner circle around its centre, rising along a smooth ramp to full
// strength at an outer circle. Three preset levels ("filter/low", "filter/mid",
// "filter/high"); the batch editor picks one through the combo "amount".
//
// The parameters: "amount" (0..100; below 1 the image is copied), "size"
// (-100..100, larger brings the effect further in) and "blendType" (0 black,
// 1 white, 2 dodge, 3 burn).
class FilterVignetteWorker : public FilterWorker
{
public:
    FilterVignetteWorker();

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    // The ranges the tool's panel offers.
    FilterParamSpec parameterSpec() const override;
    ActionProperty presetActionProperty() const override;
    QList<FilterBatchParameter *> createBatchParameterList() const override;
    ActionProperty actionPropertyFromBatchParameter(const QList<FilterBatchParameter *> &parameters) const override;
};
