#pragma once

#include "FilterWorker.h"

// The sharpen (unsharp mask) worker: the "Blur" kernel with "sharpen" over row
// bands, then column bands, pushes every channel away from its blurred value by
// "amount" percent where it differs from it by at least half the "threshold".
// Its seven preset levels scale the radius with the shorter side of the preset
// image size; the batch editor picks a level through one combo ("amount").
//
// The parameters: "radius" (pixels, real), "threshold" (0..510) and "amount"
// (percent).
class FilterSharpenWorker : public FilterWorker
{
public:
    FilterSharpenWorker();

    // A new premultiplied image of the source's size; progressStart .. progressEnd
    // is divided between the two passes.
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    // The selected level (a level outside the list reads as level 0) for the preset
    // image size.
    ActionProperty presetActionProperty() const override;
    // One combo "amount": entry 0 leaves the image unchanged, entry i + 1 is level i.
    QList<FilterBatchParameter *> createBatchParameterList() const override;
    // Selects the level of the first parameter's value less one; the preset image
    // size is the caller's to set.
    ActionProperty actionPropertyFromBatchParameter(const QList<FilterBatchParameter *> &parameters) const override;
    FilterParamSpec parameterSpec() const override;
};
