#pragma once

#include "FilterWorker.h"

#include <memory>
#include <vector>

// The edge-keeping blur and its two adaptive smoothings, chosen by "type":
// - 0 (or none): the "SmartBlur" kernel over rows, then columns: every channel
//   becomes the tap-weighted mean of the neighbours within 20 of its own value
//   (Gaussian taps, σ = "radius" / 3, cut at the radius);
// - 1: a weighted median from the denoise worker (entered by name; without one
//   the run gives a copy), then "AdaptiveSmooth" brings detail back where the
//   median changed the picture strongly ("threshold", 0 derives it from the radius);
// - 2: the same over a "Blur" of radius / 5;
// - any other type: a copy.
// Seven preset levels, radius 3 to 21 in steps of 3, the third the default.
// The smart blur brush and the basic mode's quick entry find it by class name.
class FilterSmartBlurWorker : public FilterWorker
{
public:
    FilterSmartBlurWorker();
    ~FilterSmartBlurWorker() override;

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    ActionProperty presetActionProperty() const override;
    FilterParamSpec parameterSpec() const override;

    // The normalised weights of the selective blur for radius: 2 max(1, ceil(r)) + 1
    // taps, zero beyond the radius; a single 1 for a radius of 0 or less.
    static std::vector<float> taps(double radius);

    QImage processSmartBlur(const QImage &image, const QVariantMap &parameters, int progressStart, int progressEnd);
    QImage processAdaptiveSmooth(const QImage &image, const QVariantMap &parameters, int progressStart,
                                 int progressEnd);
    QImage processMedianImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                              int progressEnd);
    QImage processBlurImage(const QImage &image, const QVariantMap &parameters, int progressStart, int progressEnd);

private:
    // The weighted-median denoise worker; null when the build has none.
    std::unique_ptr<FilterWorker> mDenoise;
};
