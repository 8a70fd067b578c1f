/*
 * Blurs images by handing named kernels to the base worker's band runners, with one helper that
 * allocates the result and packs the request. Constructors install seven levels;
 * presetActionProperty turns the selected level and the preset image size into a "radius", which
 * processImage later reads from its parameter map. The box and lens blurs take their levels and
 * integer radius from a common base class and differ in kernel, passes and scratch memory.
 */
#include "FilterBlurWorker.h"

#include "FilterBatchParameter.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerPreset.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

#include <QObject>
#include <cmath>

namespace {

constexpr int kBlurDefaultLevel = 2;

// The array reference fixes the count at seven: a longer list does not compile, and a shorter one
// is filled up with zeros.
FilterWorkerPreset *sevenLevels(const int (&values)[7])
{
    auto *preset = new FilterWorkerPreset;
    // The labels "1" to "7" are positions in the list, not radii: in the disc list, label "4"
    // stands for 7 pixels.
    for (int i = 0; i < 7; ++i)
        preset->addLevel(values[i], QString::number(i + 1), QString());
    preset->setDefaultLevel(kBlurDefaultLevel);
    return preset;
}

// The selected level's value; a level outside the list reads as 0.
int levelValue(const FilterWorkerPreset *preset)
{
    return preset ? preset->value() : 0;
}

int shorterSide(const QSize &size)
{
    return qMin(size.width(), size.height());
}

// One pass of kernel over rows (and columns when twoPasses) of a new result.
QImage runKernel(FilterWorker &worker, const QString &kernel, const QImage &image, const QVariantMap &band,
                 bool twoPasses, int progressStart, int progressEnd)
{
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    // A null input or a failed allocation ends here with a null image, before any band is started.
    if (image.isNull() || result.isNull())
        return QImage();
    FilterThreadWorkerReq req;
    req.name = kernel;
    req.setImages(image, result);
    if (twoPasses)
        worker.runThreadWorkerYX(&req, band, true, progressStart, progressEnd);
    else
        worker.runThreadWorkerY(&req, band, true, progressStart, progressEnd);
    return result;
}

} // namespace

FilterBlurWorker::FilterBlurWorker()
{
    setPreset(sevenLevels({1, 2, 3, 4, 5, 6, 7}));
}

QImage FilterBlurWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                      int progressEnd)
{
    // Only the radius is passed on, so other entries of the parameter map do not reach the kernel.
    const QVariantMap band{{QStringLiteral("radius"), parameters.value(QStringLiteral("radius"), 0.0)}};
    return runKernel(*this, QStringLiteral("Blur"), image, band, true, progressStart, progressEnd);
}

ActionProperty FilterBlurWorker::presetActionProperty() const
{
    const float m = float(shorterSide(presetImageSize()));
    // Multiplying by 10, truncating and dividing by 10 keeps one decimal: 700 pixels at value 3
    // give 2.1875, stored as 2.1.
    float radius = std::trunc(m * float(levelValue(preset())) / 960.0f * 10.0f) / 10.0f;
    // Small images would otherwise truncate to 0 and lose the blur: 40 pixels at value 1 give
    // 0.04, raised to 0.1.
    if (m < 960.0f && radius < 0.1f)
        radius = 0.1f;
    ActionProperty property;
    property.set(QStringLiteral("radius"), radius);
    return property;
}

QList<FilterBatchParameter *> FilterBlurWorker::createBatchParameterList() const
{
    return {new FilterBatchSliderParameter(QStringLiteral("amount"), QObject::tr("filter/blur") + QStringLiteral(" (px)"),
                                           0, 0, 300, 0)};
}

ActionProperty FilterBlurWorker::actionPropertyFromBatchParameter(const QList<FilterBatchParameter *> &parameters) const
{
    // The slider value is the radius in pixels and is not scaled by image size, unlike the preset
    // levels. An empty list, or a first entry of another type, gives 0.
    int radius = 0;
    if (!parameters.isEmpty())
        if (const auto *slider = dynamic_cast<const FilterBatchSliderParameter *>(parameters.first()))
            radius = slider->value();
    ActionProperty property;
    property.set(QStringLiteral("radius"), radius);
    return property;
}

FilterParamSpec FilterBlurWorker::parameterSpec() const
{
    return FilterParamSpec().addReal(QStringLiteral("radius"), 0.0, 0.0, 1000.0);
}

FilterDiscLevelsWorker::FilterDiscLevelsWorker()
{
    setPreset(sevenLevels({2, 3, 5, 7, 9, 10, 12}));
}

ActionProperty FilterDiscLevelsWorker::presetActionProperty() const
{
    const int m = shorterSide(presetImageSize());
    const int v = levelValue(preset());
    // The 64-bit product cannot overflow before the division, which drops the fraction: value 5 at
    // 2000 pixels gives 10000 / 960 = 10.
    const int r = m < 960 ? v : int(qint64(v) * m / 960);
    ActionProperty property;
    property.set(QStringLiteral("radius"), r > 0 ? r : 1);
    return property;
}

QImage FilterBoxblurWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                         int progressEnd)
{
    // The rows pass writes here and the columns pass reads it back.
    QImage buffer = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    // The scratch image has the result's size and format. It stays owned by this method, and the
    // kernel gets only its bare address, so the bands must be done with it before the method
    // returns.
    if (buffer.isNull())
        return QImage();
    const QVariantMap band{{QStringLiteral("radius"), parameters.value(QStringLiteral("radius"), 0)},
                           {QStringLiteral("buf"), QVariant::fromValue(static_cast<void *>(buffer.bits()))}};
    return runKernel(*this, QStringLiteral("BoxBlur"), image, band, true, progressStart, progressEnd);
}

FilterParamSpec FilterBoxblurWorker::parameterSpec() const
{
    return FilterParamSpec().addInt(QStringLiteral("radius"), 0, 0, 1000);
}

QImage FilterLensblurWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                          int progressEnd)
{
    const QVariantMap band{{QStringLiteral("radius"), parameters.value(QStringLiteral("radius"), 0)}};
    // One pass over the rows, because a disc, unlike a box, cannot be split into a row pass
    // followed by a column pass.
    return runKernel(*this, QStringLiteral("LensBlur"), image, band, false, progressStart, progressEnd);
}

FilterParamSpec FilterLensblurWorker::parameterSpec() const
{
    return FilterParamSpec().addInt(QStringLiteral("radius"), 0, 0, 200);
}

// FilterDiscLevelsWorker is not registered, since it only supplies levels and a radius rule and
// has no processImage of its own.
LV_FILTER_WORKER(FilterBlurWorker);
LV_FILTER_WORKER(FilterBoxblurWorker);
LV_FILTER_WORKER(FilterLensblurWorker);
