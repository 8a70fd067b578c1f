#pragma once

#include "FilterWorker.h"

#include <memory>

// The tilt-shift ("miniature") effect: a contrast boost, a disc lens blur over the
// whole picture, and a focus region that keeps the sharp, contrast-raised picture
// with a soft transition, drawn from a gradient shape.
//
// "mode" picks the stage: "contrast" (the overlay of the picture with itself and a
// contrast table, by "contrast" -100 .. 100), "lensblur" (the blur, by "amount"
// 0 .. 100, on a copy reduced for large pictures), or anything else the whole
// chain, whose last step mixes the blurred into the contrast stage's picture
// through the focus mask of "miniatureParameters" (an adjustment mask map of a
// "shape"). With "isPostProcessing" the blur is the second stage of a preview
// chain and reports from 30 % of the range on. The blur radius is stated for a
// shorter side of 720 pixels, so the previews on a reduced copy match the photo.
class FilterMiniatureWorker : public FilterWorker
{
public:
    FilterMiniatureWorker();
    ~FilterMiniatureWorker() override;

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;

    QImage processContrast(const QImage &image, const QVariantMap &parameters, int progressStart, int progressEnd);
    QImage processLensblur(const QImage &image, const QVariantMap &parameters, int progressStart, int progressEnd);

    // The factor by which the blur stage reduces a picture of that size before
    // blurring it (0 or 1: not reduced).
    static int reductionFactor(const QSize &size);
    // The disc radius the blur stage uses on the (reduced) picture of a photo of
    // that size at amount; at least 1.
    static int blurRadius(const QSize &size, int amount);

private:
    // image scaled to size into scaled (of that size); false when aborted.
    bool _scale(const QImage &image, QImage &scaled, int progressStart, int progressEnd);

    std::unique_ptr<FilterWorker> mMaskWorker;
};
