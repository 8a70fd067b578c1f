#pragma once

#include "FilterSimpleWorker.h"

// "amount" (-255 .. 255) added to every colour channel, held to 0 .. 255 and to the
// pixel's alpha, alpha kept ("Leveltest" kernel). Only that key reaches the kernel,
// copied as given.
class FilterLeveltestWorker : public FilterSimpleWorker
{
public:
    FilterLeveltestWorker();

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;
};
