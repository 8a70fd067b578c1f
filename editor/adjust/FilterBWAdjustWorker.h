#pragma once

#include "FilterWorker.h"

// The black-and-white tool's worker: the photo turned grey by six colour weights
// ("red", "yellow", "green", "cyan", "blue", "magenta", percent), tinted with
// "color" when "tint" is set, through the "BWAdjust" kernel. It always runs. Its
// five preset levels ("default" and four colour filters) give the six weights.
class FilterBWAdjustWorker : public FilterWorker
{
public:
    FilterBWAdjustWorker();

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    // The six weights of the selected level, as integers; no tint keys.
    ActionProperty presetActionProperty() const override;
    FilterParamSpec parameterSpec() const override;
};
