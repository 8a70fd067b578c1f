/*
 * Smooths an image in one of three ways picked by the type key. Type 0 runs the "SmartBlur" kernel
 * with weights from taps(). Types 1 and 2 first make a smoothed image, by weighted median or by
 * blur, and then run the "AdaptiveSmooth" kernel with the source and that image. Any other type
 * returns the picture unsmoothed. The denoise worker behind the median is created once in the
 * constructor and borrowed for each run.
 */
#include "FilterSmartBlurWorker.h"

#include "EffectKernelRun.h"
#include "FilterWorkerPreset.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kSmartBlurRadius = QStringLiteral("radius");
const QString kSmartBlurThreshold = QStringLiteral("threshold");
const QString kSmartBlurType = QStringLiteral("type");
// Neighbours further than this from a channel's value are left out of its mean.
constexpr int kSmartBlurLimit = 20;
// The denoise method of the weighted median.
constexpr int kSmartBlurMedianType = 5;

// Keeps the fallback paths in the same premultiplied format as the filtered results.
QImage smartBlurCopy(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

FilterSmartBlurWorker::FilterSmartBlurWorker()
    : mDenoise(FilterWorkerRegistry::create(QStringLiteral("FilterDenoiseWorker"), kSmartBlurMedianType))
{
    auto *preset = new FilterWorkerPreset;
    // The levels named 1 to 7 carry 3, 6, up to 21, which presetActionProperty() hands on as the
    // radius.
    for (int i = 0; i < 7; ++i)
        preset->addLevel(3 * (i + 1), QString::number(i + 1), QString());
    preset->setDefaultLevel(2);
    setPreset(preset);
}

FilterSmartBlurWorker::~FilterSmartBlurWorker() = default;

// Builds 2d + 1 Gaussian weights, centred on index d and scaled to a sum of 1. Radius 3 gives
// sigma 1 and seven weights, the middle one about 0.4.
std::vector<float> FilterSmartBlurWorker::taps(double radius)
{
    // Written as a negation so that NaN, like zero and negative radii, yields the single weight
    // that leaves a pixel unchanged.
    if (!(radius > 0))
        return {1.0f};
    const int d = std::max(1, int(std::ceil(radius)));
    const double sigma = radius / 3.0;
    std::vector<double> w(size_t(2 * d + 1), 0.0);
    double sum = 0;
    for (int i = -d; i <= d; ++i) {
        // With a fractional radius the outermost taps can lie outside it and stay 0: for 2.5, d is
        // 3 and 9 exceeds 6.25. The centre always adds 1, so the sum is never 0.
        if (double(i) * i <= radius * radius)
            w[size_t(i + d)] = std::exp(-double(i) * i / (2 * sigma * sigma));
        sum += w[size_t(i + d)];
    }
    std::vector<float> out(w.size());
    for (size_t k = 0; k < w.size(); ++k)
        out[k] = float(w[k] / sum);
    return out;
}

QImage FilterSmartBlurWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                           int progressEnd)
{
    if (image.isNull())
        return QImage();
    // A missing type counts as 0.
    switch (parameters.value(kSmartBlurType, 0).toInt()) {
    case 0:
        return processSmartBlur(image, parameters, progressStart, progressEnd);
    case 1:
        // Without a denoise worker the adaptive pass is skipped as well.
        if (!mDenoise)
            return smartBlurCopy(image);
        return processAdaptiveSmooth(image, parameters, progressStart, progressEnd);
    case 2:
        return processAdaptiveSmooth(image, parameters, progressStart, progressEnd);
    default:
        return smartBlurCopy(image);
    }
}

QImage FilterSmartBlurWorker::processSmartBlur(const QImage &image, const QVariantMap &parameters,
                                               int progressStart, int progressEnd)
{
    const std::vector<float> weights = taps(parameters.value(kSmartBlurRadius).toFloat());
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("SmartBlur");
    req.setImages(prepareSourceImage(image), result);
    // The band holds only the address of the weights, so the vector must stay alive and unresized
    // until the run ends. The threshold is the fixed limit; the parameter of that name is read
    // only by the adaptive pass.
    const QVariantMap band{{QStringLiteral("kernel"), bandAddress(weights.data())},
                           {QStringLiteral("kernelSize"), int(weights.size())},
                           {kSmartBlurThreshold, kSmartBlurLimit}};
    runThreadWorkerYX(&req, band, true, progressStart, progressEnd);
    return result;
}

QImage FilterSmartBlurWorker::processAdaptiveSmooth(const QImage &image, const QVariantMap &parameters,
                                                    int progressStart, int progressEnd)
{
    // The first step gets nine tenths of the progress range: for 0 to 100 it reports up to 90 and
    // the adaptive pass does the rest.
    const int middle = progressStart + int(0.9 * (progressEnd - progressStart));
    QImage smoothed = parameters.value(kSmartBlurType).toInt() == 1
                          ? processMedianImage(image, parameters, progressStart, middle)
                          : processBlurImage(image, parameters, progressStart, middle);
    // The next pass works on this image alongside the source, so a failed or differently sized
    // first step ends the run with a null image.
    if (smoothed.isNull() || smoothed.size() != image.size())
        return QImage();
    if (smoothed.format() != QImage::Format_ARGB32_Premultiplied)
        smoothed = smoothed.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QVariantMap band{{kSmartBlurRadius, parameters.value(kSmartBlurRadius).toFloat()},
                           {kSmartBlurThreshold, parameters.value(kSmartBlurThreshold).toInt()}};
    // The smoothed image is passed as the destination and is also what the caller receives, so no
    // third image is needed.
    EffectKernelRun::rows(*this, QStringLiteral("AdaptiveSmooth"), prepareSourceImage(image), smoothed, band, middle,
                          progressEnd);
    return smoothed;
}

QImage FilterSmartBlurWorker::processMedianImage(const QImage &image, const QVariantMap &parameters,
                                                 int progressStart, int progressEnd)
{
    if (!mDenoise)
        return smartBlurCopy(image);
    const int radius = qRound(parameters.value(kSmartBlurRadius).toDouble());
    const double shorter = qMin(image.width(), image.height());
    // The amount follows the picture's shorter side: 480 pixels and radius 6 give 0.5 * 4 * 6 =
    // 12. The cast drops fractions, so 60 pixels and radius 3 give 0.
    const QVariantMap denoise{{QStringLiteral("amount"), int(shorter / 960.0 * 4 * radius)},
                              {kSmartBlurType, kSmartBlurMedianType},
                              {QStringLiteral("useRms"), true}};
    // The denoise worker outlives this run, so it borrows the controller only for the call and
    // does not keep a pointer to it afterwards.
    mDenoise->setController(controller());
    QImage out = mDenoise->processImage(image, denoise, progressStart, progressEnd);
    mDenoise->setController(nullptr);
    return out;
}

QImage FilterSmartBlurWorker::processBlurImage(const QImage &image, const QVariantMap &parameters,
                                               int progressStart, int progressEnd)
{
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Blur");
    req.setImages(prepareSourceImage(image), result);
    // The radius is rounded before it is divided: 7.4 becomes 7 and then 1.4.
    const float radius = float(qRound(parameters.value(kSmartBlurRadius).toDouble())) / 5.0f;
    runThreadWorkerYX(&req, {{kSmartBlurRadius, radius}}, true, progressStart, progressEnd);
    return result;
}

// Without a preset the radius is 0, for which taps() returns its single weight.
ActionProperty FilterSmartBlurWorker::presetActionProperty() const
{
    ActionProperty property;
    property.set(kSmartBlurRadius, float(preset() ? preset()->value() : 0));
    return property;
}

// At the upper limit of 100, taps() builds 201 weights.
FilterParamSpec FilterSmartBlurWorker::parameterSpec() const
{
    // The taps are allocated from the radius.
    return FilterParamSpec().addReal(kSmartBlurRadius, 0, 0, 100);
}

LV_FILTER_WORKER(FilterSmartBlurWorker);
