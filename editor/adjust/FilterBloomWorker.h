#pragma once

#include "FilterWorker.h"

// Bloom: a blurred copy of the image, given more contrast through a tone table,
// blended back over the image ("screen" from the panel and the presets). The blur
// radius grows with the shorter image side (36 pixels per 960 at "radius" 100).
// Three preset levels ("filter/low", "filter/mid", "filter/high"); the batch
// editor picks one through the combo "amount".
//
// The parameters: "radius" (0..100 percent of the largest radius), "contrast"
// (0..100), "alpha" (blend opacity in percent) and "blendMode" (a blend mode id;
// missing or unknown blends as normal).
class FilterBloomWorker : public FilterWorker
{
public:
    FilterBloomWorker();

    // The blur radius in pixels of an image of that size at a "radius" level,
    // unrounded: level x (min(width, height) / 960 x 36) / 100.
    static double blurRadius(int width, int height, int level);

    // Progress: blur two steps, table one step (contrast > 0), blend the rest. The
    // input is never written.
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    ActionProperty presetActionProperty() const override;
    QList<FilterBatchParameter *> createBatchParameterList() const override;
    ActionProperty actionPropertyFromBatchParameter(const QList<FilterBatchParameter *> &parameters) const override;
    FilterParamSpec parameterSpec() const override;
};
