#pragma once

#include "FilterSimpleWorker.h"

// The whole photo made more transparent: "opacity" (0 .. 100) scales all four
// channels of every premultiplied pixel ("Opacity" kernel). Only that key reaches
// the kernel, copied as given.
class FilterOpacityWorker : public FilterSimpleWorker
{
public:
    FilterOpacityWorker();

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;
};
