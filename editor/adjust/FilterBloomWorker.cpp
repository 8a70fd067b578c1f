#include "FilterBloomWorker.h"

#include "ColorUtil.h"
#include "FilterPresetLevels.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerPreset.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"
#include "Lut.h"

#include <QObject>

namespace {

struct BloomLevel
{
    int radius;
    int alpha;
};

constexpr BloomLevel kBloomLevels[] = {{25, 40}, {50, 50}, {75, 60}};
constexpr int kContrast = 50;

} // namespace

FilterBloomWorker::FilterBloomWorker()
{
    auto *preset = new FilterWorkerPreset;
    preset->addLevel(0, QObject::tr("filter/low"), QString());
    preset->addLevel(1, QObject::tr("filter/mid"), QString());
    preset->addLevel(2, QObject::tr("filter/high"), QString());
    preset->setDefaultLevel(1);
    setPreset(preset);
}

double FilterBloomWorker::blurRadius(int width, int height, int level)
{
    return level * (qMin(width, height) / 960.0 * 36.0) / 100.0;
}

QImage FilterBloomWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                       int progressEnd)
{
    if (image.isNull())
        return QImage();
    const int radius = parameters.value(QStringLiteral("radius")).toInt();
    const int contrast = parameters.value(QStringLiteral("contrast")).toInt();
    const int alpha = parameters.value(QStringLiteral("alpha")).toInt();
    const int steps = 1 + (contrast > 0 ? 1 : 0) + (radius > 0 ? 2 : 0);
    const int step = (progressEnd - progressStart) / steps;
    int progress = progressStart;

    QImage result;
    if (radius > 0) {
        result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
        if (result.isNull())
            return QImage();
        FilterThreadWorkerReq blur;
        blur.name = QStringLiteral("Blur");
        blur.setImages(image, result);
        const QVariantMap band{{QStringLiteral("radius"), blurRadius(image.width(), image.height(), radius)}};
        runThreadWorkerYX(&blur, band, true, progress, progress + 2 * step);
        progress += 2 * step;
    } else {
        // The table below writes into the result, which must not be the caller's pixels.
        result = image.copy();
        if (result.isNull())
            return QImage();
    }
    if (isAborted())
        return QImage();

    if (contrast > 0) {
        Lut lut;
        lut.setLight(0, qMin(contrast, 100));
        FilterThreadWorkerReq table;
        table.name = QStringLiteral("Lut");
        table.setImages(result, result);
        const QVariantMap band{{QStringLiteral("lutRgb"), QVariant::fromValue(static_cast<void *>(&lut))}};
        runThreadWorkerY(&table, band, true, progress, progress + step);
        progress += step;
        if (isAborted())
            return QImage();
    }

    FilterThreadWorkerReq blend;
    blend.name = QStringLiteral("BlendBloom");
    blend.setImages(image, result);
    QVariantMap band{{QStringLiteral("alpha"), alpha}};
    if (parameters.contains(QStringLiteral("blendMode")))
        band.insert(QStringLiteral("blendMode"), parameters.value(QStringLiteral("blendMode")));
    runThreadWorkerY(&blend, band, true, progress, progressEnd);
    return result;
}

ActionProperty FilterBloomWorker::presetActionProperty() const
{
    const int level = preset() ? preset()->level() : 1;
    const BloomLevel &row = kBloomLevels[qBound(0, level, 2)];
    ActionProperty property;
    property.set(QStringLiteral("radius"), row.radius);
    property.set(QStringLiteral("alpha"), row.alpha);
    property.set(QStringLiteral("contrast"), kContrast);
    property.set(QStringLiteral("blendMode"), ColorUtil::idOfBlendMode(ColorUtil::BlendScreen));
    return property;
}

QList<FilterBatchParameter *> FilterBloomWorker::createBatchParameterList() const
{
    return FilterPresetLevels::batchParameterList(preset(), QObject::tr("filter/bloom"));
}

ActionProperty FilterBloomWorker::actionPropertyFromBatchParameter(const QList<FilterBatchParameter *> &parameters) const
{
    return FilterPresetLevels::actionProperty(*this, parameters);
}

FilterParamSpec FilterBloomWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addInt(QStringLiteral("radius"), 0, 0, 100)
        .addInt(QStringLiteral("contrast"), 0, 0, 100)
        .addInt(QStringLiteral("alpha"), 100, 0, 100);
}

LV_FILTER_WORKER(FilterBloomWorker);
