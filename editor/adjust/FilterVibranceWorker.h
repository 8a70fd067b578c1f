#pragma once

#include "FilterSimpleWorker.h"

// Vibrance: saturation raised by "amount" percent, most for the dullest colours,
// by the "Vibrance" kernel; an absent amount changes nothing. No panel: the basic
// mode's quick menu offers the ten levels "10" .. "100" ("10%" .. "100%"), "60" by
// default.
class FilterVibranceWorker : public FilterSimpleWorker
{
public:
    FilterVibranceWorker();

    // The kernel sees "amount" alone.
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    // {"amount": the selected level's value}.
    ActionProperty presetActionProperty() const override;
};
