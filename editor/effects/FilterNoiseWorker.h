#pragma once

#include "FilterWorker.h"

// Adds noise through the "Noise" kernel, handed the action's parameters: "type"
// 0 uniform, 1 Gaussian, 2 impulse, 3 sparse impulse; "amount" 10 to 400; "mono"
// one draw for the three colours of a pixel. Colours stay within the alpha; every
// run draws new noise.
class FilterNoiseWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;
};
