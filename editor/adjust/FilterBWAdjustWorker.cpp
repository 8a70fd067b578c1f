#include "FilterBWAdjustWorker.h"

#include "FilterThreadWorkerReq.h"
#include "FilterWorkerPreset.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

#include <QObject>

#include <iterator>

namespace {
namespace BWAdjustLevels {

const char *const kWeightKeys[6] = {"red", "yellow", "green", "cyan", "blue", "magenta"};

struct Level
{
    const char *name;
    int weights[6]; // in the order of kWeightKeys
};

const Level kLevels[] = {
    {QT_TRANSLATE_NOOP("QObject", "default"), {40, 60, 40, 60, 20, 80}},
    {QT_TRANSLATE_NOOP("QObject", "color/red"), {120, 110, -10, -50, 0, 120}},
    {QT_TRANSLATE_NOOP("QObject", "color/green"), {50, 120, 90, 50, 0, 0}},
    {QT_TRANSLATE_NOOP("QObject", "color/blue"), {0, 0, 0, 110, 110, 110}},
    {QT_TRANSLATE_NOOP("QObject", "color/yellow"), {120, 110, 40, -30, 0, 70}},
};

} // namespace BWAdjustLevels
} // namespace

FilterBWAdjustWorker::FilterBWAdjustWorker()
{
    auto *preset = new FilterWorkerPreset;
    int row = 0;
    for (const BWAdjustLevels::Level &level : BWAdjustLevels::kLevels)
        preset->addLevel(row++, QObject::tr(level.name));
    preset->setDefaultLevel(0);
    setPreset(preset);
}

QImage FilterBWAdjustWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                          int progressEnd)
{
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() || result.isNull())
        return QImage();
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("BWAdjust");
    req.setImages(image, result);
    runThreadWorkerY(&req, parameters, true, progressStart, progressEnd);
    return result;
}

ActionProperty FilterBWAdjustWorker::presetActionProperty() const
{
    ActionProperty property;
    const FilterWorkerPreset *levels = preset();
    if (!levels)
        return property;
    const int row = qBound(0, levels->value(), int(std::size(BWAdjustLevels::kLevels)) - 1);
    for (int i = 0; i < 6; ++i)
        property.set(QLatin1String(BWAdjustLevels::kWeightKeys[i]), BWAdjustLevels::kLevels[row].weights[i]);
    return property;
}

FilterParamSpec FilterBWAdjustWorker::parameterSpec() const
{
    FilterParamSpec spec;
    for (const char *key : BWAdjustLevels::kWeightKeys)
        spec.addReal(QLatin1String(key), 0, -200, 300);
    return spec.addBool(QStringLiteral("tint"), false).addValue(QStringLiteral("color"), QMetaType::UInt, 0u);
}

LV_FILTER_WORKER(FilterBWAdjustWorker);
