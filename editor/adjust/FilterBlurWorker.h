#pragma once

#include "FilterWorker.h"

// The smooth blur: the "Blur" kernel's triangle-weighted window of ceil(radius)
// pixels on each side, over row bands and then column bands. Its seven preset
// levels (1 to 7 pixels on a shorter side of 960) grow with the preset image size;
// the batch editor sets the radius on a slider ("amount", 0 leaves the image).
//
// The parameter: "radius" (pixels, real; missing or 0 copies the image).
class FilterBlurWorker : public FilterWorker
{
public:
    FilterBlurWorker();

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    // trunc(m x level value / 960, one decimal) for the shorter side m, at least 0.1
    // below 960 pixels.
    ActionProperty presetActionProperty() const override;
    QList<FilterBatchParameter *> createBatchParameterList() const override;
    ActionProperty actionPropertyFromBatchParameter(const QList<FilterBatchParameter *> &parameters) const override;
    FilterParamSpec parameterSpec() const override;
};

// The seven levels shared by the box and lens blurs (2, 3, 5, 7, 9, 10, 12 pixels
// on a shorter side of 960, the value itself below that), default level 2, and the
// integer radius they give for the preset image size.
class FilterDiscLevelsWorker : public FilterWorker
{
public:
    FilterDiscLevelsWorker();
    ActionProperty presetActionProperty() const override;
};

// The box blur: the "BoxBlur" kernel averages 2r + 1 pixels along each row into a
// scratch image, then 2r + 1 of those along each column (edge pixels repeated).
// The parameter: "radius" (int pixels).
class FilterBoxblurWorker : public FilterDiscLevelsWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;
};

// The lens blur: the "LensBlur" kernel gives every pixel the mean of the source
// pixels inside a disc of radius about r + 1/2 around it that lie in the image.
// The parameter: "radius" (int pixels).
class FilterLensblurWorker : public FilterDiscLevelsWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;
};
