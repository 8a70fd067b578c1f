/*
 * Sharpens by running the "Blur" kernel with its "sharpen" flag set, and derives preset parameters
 * from a table of seven levels. The preset stores only row numbers; presetActionProperty()
 * combines the chosen row with the preset image size, and the batch editor's choice is converted
 * through the same preset.
 */
#include "FilterSharpenWorker.h"

#include "FilterPresetLevels.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerPreset.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

#include <QObject>
#include <cmath>

namespace {

// One preset level: the radius on a shorter side of 960 pixels, and the rest.
struct SharpenLevel
{
    float radiusFactor;
    int threshold;
    int amount;
};

// Radius grows with every row, while the threshold stays 0 up to the fifth, so only the two
// strongest levels spare small differences such as noise.
constexpr SharpenLevel kLevels[] = {
    {1.0f, 0, 42}, {2.0f, 0, 42}, {3.0f, 0, 42}, {4.0f, 0, 68}, {4.5f, 0, 73}, {5.5f, 6, 83}, {7.0f, 10, 100},
};
constexpr int kLevelCount = int(sizeof kLevels / sizeof kLevels[0]);
constexpr int kDefaultLevel = 2;

} // namespace

FilterSharpenWorker::FilterSharpenWorker()
{
    auto *preset = new FilterWorkerPreset;
    // Values count from 0 and labels from 1: default level 2 is shown as "3".
    for (int i = 0; i < kLevelCount; ++i)
        preset->addLevel(i, QString::number(i + 1), QString());
    preset->setDefaultLevel(kDefaultLevel);
    setPreset(preset);
}

QImage FilterSharpenWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                         int progressEnd)
{
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() || result.isNull())
        return QImage();
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Blur");
    req.setImages(image, result);
    // The map is built anew, so other keys of the caller never reach the kernel; a missing
    // parameter goes on as an invalid QVariant.
    const QVariantMap band{
        {QStringLiteral("radius"), parameters.value(QStringLiteral("radius"))},
        {QStringLiteral("sharpen"), true},
        {QStringLiteral("threshold"), parameters.value(QStringLiteral("threshold"))},
        {QStringLiteral("amount"), parameters.value(QStringLiteral("amount"))},
    };
    runThreadWorkerYX(&req, band, true, progressStart, progressEnd);
    return result;
}

ActionProperty FilterSharpenWorker::presetActionProperty() const
{
    // A level's value is its row; a level outside the list has the value 0.
    const int level = preset() ? preset()->value() : kDefaultLevel;
    const SharpenLevel &row = kLevels[level >= 0 && level < kLevelCount ? level : 0];
    const QSize size = presetImageSize();
    const float m = float(qMin(size.width(), size.height()));
    // The radius is cut, not rounded, to one decimal: a shorter side of 3000 with factor 3 gives
    // 9.375, hence 9.3.
    float radius = std::trunc(m * row.radiusFactor / 960.0f * 10.0f) / 10.0f;
    // On small images the cut can reach zero: 80 pixels with factor 1 gives 0.083, cut to 0 and
    // raised to 0.1. From 960 up the smallest factor already yields at least 1.
    if (m < 960.0f)
        radius = qMax(radius, 0.1f);
    ActionProperty property;
    property.set(QStringLiteral("radius"), radius);
    property.set(QStringLiteral("threshold"), row.threshold);
    property.set(QStringLiteral("amount"), row.amount);
    return property;
}

QList<FilterBatchParameter *> FilterSharpenWorker::createBatchParameterList() const
{
    return FilterPresetLevels::batchParameterList(preset(), QObject::tr("filter/sharpen"));
}

ActionProperty FilterSharpenWorker::actionPropertyFromBatchParameter(
    const QList<FilterBatchParameter *> &parameters) const
{
    return FilterPresetLevels::actionProperty(*this, parameters);
}

LV_FILTER_WORKER(FilterSharpenWorker);

FilterParamSpec FilterSharpenWorker::parameterSpec() const
{
    // The panel offers radii up to 100 pixels and presets scale with the image;
    // beyond 1000 the mask is a plain blur of the whole picture.
    return FilterParamSpec()
        .addReal(QStringLiteral("radius"), 3.0, 0.0, 1000.0)
        .addInt(QStringLiteral("threshold"), 0, 0, 510)
        .addInt(QStringLiteral("amount"), 100, -1000, 1000);
}
