/*
 * Runs the "Vignette" kernel over row bands into a new image and maps three preset levels to
 * amounts. The seed ties the methods together: a preset action carries a freshly drawn one, a
 * batch action a constant one, and processImage passes on whichever it is given.
 */
#include "FilterVignetteWorker.h"

#include "FilterPresetLevels.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerPreset.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"
#include "KernelRandom.h"

#include <QObject>

#include <climits>

namespace {

constexpr int kBatchSeed = 1;

// Indexed by preset level, so the order must match the low, mid and high levels added in the
// constructor.
constexpr int kAmounts[] = {20, 50, 80};

} // namespace

FilterVignetteWorker::FilterVignetteWorker()
{
    auto *preset = new FilterWorkerPreset;
    preset->addLevel(0, QObject::tr("filter/low"), QString());
    preset->addLevel(1, QObject::tr("filter/mid"), QString());
    preset->addLevel(2, QObject::tr("filter/high"), QString());
    preset->setDefaultLevel(1);
    setPreset(preset);
}

QImage FilterVignetteWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                          int progressEnd)
{
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() || result.isNull())
        return QImage();
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Vignette");
    req.setImages(image, result);
    // Missing numbers become 0, and with an amount of 0 the image is merely copied.
    QVariantMap band{
        {QStringLiteral("amount"), parameters.value(QStringLiteral("amount"), 0).toInt()},
        {QStringLiteral("size"), parameters.value(QStringLiteral("size"), 0).toInt()},
        {QStringLiteral("blendType"), parameters.value(QStringLiteral("blendType"), 0).toInt()},
    };
    // The key is added only if the caller has it, so the kernel can tell an absent seed from a
    // seed of 0.
    if (parameters.contains(QStringLiteral("seed")))
        band.insert(QStringLiteral("seed"), parameters.value(QStringLiteral("seed")));
    runThreadWorkerY(&req, band, true, progressStart, progressEnd);
    return result;
}

ActionProperty FilterVignetteWorker::presetActionProperty() const
{
    const int level = preset() ? preset()->level() : 1;
    ActionProperty property;
    // The clamp keeps a level outside 0..2 inside the table: -1 reads 20, 3 reads 80.
    property.set(QStringLiteral("amount"), kAmounts[qBound(0, level, 2)]);
    property.set(QStringLiteral("size"), 0);
    property.set(QStringLiteral("blendType"), 0);
    // Two calls for the same level can differ in the seed, so keep the returned property to repeat
    // a result rather than asking again.
    property.set(QStringLiteral("seed"), KernelRandom::newSeed());
    return property;
}

QList<FilterBatchParameter *> FilterVignetteWorker::createBatchParameterList() const
{
    return FilterPresetLevels::batchParameterList(preset(), QObject::tr("filter/vignette"));
}

ActionProperty FilterVignetteWorker::actionPropertyFromBatchParameter(
    const QList<FilterBatchParameter *> &parameters) const
{
    // The seed is set after the level's properties are fetched, so that the constant replaces any
    // seed among them; in the other order a random one could win.
    ActionProperty property = FilterPresetLevels::actionProperty(*this, parameters);
    // A recipe keeps no seed: each photo of a run, and every run of the recipe,
    // draws the edge from the same one.
    property.set(QStringLiteral("seed"), kBatchSeed);
    return property;
}

FilterParamSpec FilterVignetteWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addInt(QStringLiteral("amount"), 50, 0, 100)
        .addInt(QStringLiteral("size"), 0, -100, 100)
        .addInt(QStringLiteral("blendType"), 0, 0, 3)
        // Recorded with each run, so that a redo draws the same edge.
        .addInt(QStringLiteral("seed"), 0, 0, INT_MAX);
}

LV_FILTER_WORKER(FilterVignetteWorker);
