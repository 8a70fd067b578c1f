/*
 * Turns a photo into an HDR-style one through a chain of stages: local contrast ("hist" for type
 * 0, "hdr" for other types), vibrance for the look, an optional tone-mapping operator and a
 * brightness curve. processImage drives the chain and caches the results of the stages before
 * brightness, keyed by settings and input image, so a run resumes at the first stage whose
 * settings or input changed. Sub-workers do the histogram, vibrance and operator stages under this
 * worker's controller; the two tone-mapping ones are reset when a stage before them changes.
 * mMutex guards the cache and the stage list.
 */
#include "FilterHDRWorker.h"

#include "ColorUtil.h"
#include "FilterBatchParameter.h"
#include "FilterHDR.h"
#include "FilterPresetLevels.h"
#include "FilterThreadWorkerReq.h"
#include "FilterTonemapWorker.h"
#include "FilterTonemappingEngine.h"
#include "FilterWorkerPreset.h"
#include "FilterWorkerRegistry.h"
#include "Lut.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

namespace {

const QString kHdrInputKey = QStringLiteral("&&_hdr_input_");
const QString kHdrStageHist = QStringLiteral("hist");
const QString kHdrStageLook = QStringLiteral("hdr");
const QString kHdrStageVibrance = QStringLiteral("vibrance");
const QString kHdrStageTonemap = QStringLiteral("tonemap");

// Cache slots, one per position in the chain. "hist" and "hdr" share slot 0, as a run uses one or
// the other.
constexpr int kHdrSlotContrast = 0;
constexpr int kHdrSlotVibrance = 1;
constexpr int kHdrSlotTonemap = 2;

// The preset groups: the radius, the amount marked "*", the amounts in order.
struct HdrPresetGroup
{
    int radius;
    int marked;
};
// Each group combined with the four amounts gives twelve levels, numbered group × 4 + i. Default
// level 2 is therefore radius 100 with amount 50, the marked one.
const HdrPresetGroup kHdrPresetGroups[] = {{100, 50}, {30, 80}, {10, 80}};
const int kHdrPresetAmounts[] = {100, 80, 50, 30};
constexpr int kHdrLevelsPerGroup = 4;
constexpr int kHdrDefaultLevel = 2;

// A request over a buffer of width × height pixels (kernels bound their bands by it).
FilterThreadWorkerReq hdrBufferRequest(const char *kernel, int width, int height)
{
    FilterThreadWorkerReq req;
    req.name = QString::fromLatin1(kernel);
    req.srcWidth = width;
    req.srcHeight = height;
    return req;
}

// The offered operator ids (the list without "none") that the engine has built.
bool hdrOfferedOperator(const QString &type)
{
    if (type.isEmpty())
        return false;
    // The list runs in pairs with the id second, and ends at an empty first string. An id found
    // there is still refused when the engine has no operator for it.
    const char *const *defines = FilterTonemappingEngine::getTonemapDefines();
    for (int i = 0; defines[i][0]; i += 2) {
        if (type == QLatin1String(defines[i + 1]))
            return FilterTonemappingEngine::findOperator(type) != nullptr;
    }
    return false;
}

// The identity of an image in a stage key.
QVariantMap hdrKeyed(QVariantMap key, const QImage &input)
{
    // A recomputed image has another cacheKey even when its pixels are equal, so a rebuilt stage
    // makes the entries of later stages miss without removing them.
    key.insert(kHdrInputKey, input.cacheKey());
    return key;
}

} // namespace

// The histogram worker comes from the registry by name and is checked for null where it is used.
// The vibrance and operator stages each get a FilterTonemapWorker of their own, so resetting one
// leaves the other's state.
FilterHDRWorker::FilterHDRWorker()
    : mHistogramWorker(FilterWorkerRegistry::create(QStringLiteral("FilterHistogramEqualizationWorker")))
    , mVibranceWorker(nullptr)
    , mTonemapWorker(new FilterTonemapWorker)
{
    mVibranceWorker = new FilterTonemapWorker;
    auto *preset = new FilterWorkerPreset;
    const QString suffix = QStringLiteral("(%1=%2)");
    // Levels must be added in the order of the tables, four to a group, because
    // presetActionProperty gets the radius back from the level number alone. Only the first label
    // of a group names the radius: "100% (radius=30)", then "80% *" for the marked amount.
    for (int g = 0; g < int(std::size(kHdrPresetGroups)); ++g) {
        if (g > 0)
            preset->addSeparator();
        for (int i = 0; i < kHdrLevelsPerGroup; ++i) {
            const int value = kHdrPresetAmounts[i];
            const QString label =
                QStringLiteral("%1% %2%3")
                    .arg(value)
                    .arg(i == 0 ? suffix.arg(QCoreApplication::translate("FilterHDRWorker", "radius"))
                                      .arg(kHdrPresetGroups[g].radius)
                                : QString())
                    .arg(value == kHdrPresetGroups[g].marked ? QStringLiteral("*") : QString());
            preset->addLevel(value, label, QString());
        }
    }
    preset->setDefaultLevel(kHdrDefaultLevel);
    setPreset(preset);
}

FilterHDRWorker::~FilterHDRWorker()
{
    delete mHistogramWorker;
    delete mVibranceWorker;
    delete mTonemapWorker;
}

const QList<ProgressUtil::ProgressData> &FilterHDRWorker::stageList()
{
    // Names must match the kHdrStage constants and the literals in processImage, which looks its
    // ranges up by them; the order is that of the chain. Weights count relative to the stages that
    // run: with "hist" and "brightness" alone, 188 and 8 of 196.
    static const QList<ProgressUtil::ProgressData> stages = {
        ProgressUtil::ProgressData("hist", 188),   ProgressUtil::ProgressData("hdr", 44),
        ProgressUtil::ProgressData("vibrance", 44), ProgressUtil::ProgressData("tonemap", 129),
        ProgressUtil::ProgressData("brightness", 8),
    };
    return stages;
}

QStringList FilterHDRWorker::lastStages() const
{
    QMutexLocker lock(&mMutex);
    return mLastStages;
}

void FilterHDRWorker::reset(const QVariant &)
{
    if (mHistogramWorker)
        mHistogramWorker->reset(QVariant());
    mTonemapWorker->reset(QVariant());
    mVibranceWorker->reset(QVariant());
    QMutexLocker lock(&mMutex);
    mCache.clear();
}

QImage FilterHDRWorker::_cached(const QString &stage, const QVariantMap &key, const QSize &size) const
{
    QMutexLocker lock(&mMutex);
    return mCache.get(stage, key, size);
}

void FilterHDRWorker::_store(const QString &stage, int slot, const QVariantMap &key, const QImage &result)
{
    QMutexLocker lock(&mMutex);
    mCache.add(stage, slot, key, result, QSize());
}

FilterParamSpec FilterHDRWorker::parameterSpec() const
{
    // "type" takes any integer, as processImage only tells 0 from the rest. The nested "tonemap"
    // map is not declared here; processImage bounds it by the chosen operator's own spec.
    return FilterParamSpec()
        .addInt(QStringLiteral("type"), 0, INT_MIN, INT_MAX)
        .addInt(QStringLiteral("amount"), 0, 0, 100)
        .addInt(QStringLiteral("radius"), 0, 0, 100)
        .addInt(QStringLiteral("saturation"), 0, -100, 100)
        .addInt(QStringLiteral("vibrance"), 0, 0, 100)
        .addInt(QStringLiteral("brightness"), 0, -100, 100)
        .addBool(QStringLiteral("skintones"), false);
}

ActionProperty FilterHDRWorker::presetActionProperty() const
{
    const FilterWorkerPreset *p = preset();
    const int level = p ? p->level() : kHdrDefaultLevel;
    // Level 6 gives 6 / 4 = group 1 and so radius 30; the bound keeps a level past the last one in
    // the last group. Without a preset the result is amount 50, radius 100.
    const int group = qBound(0, level / kHdrLevelsPerGroup, int(std::size(kHdrPresetGroups)) - 1);
    ActionProperty property;
    property.set(QStringLiteral("amount"), p ? p->value() : kHdrPresetAmounts[kHdrDefaultLevel]);
    property.set(QStringLiteral("radius"), kHdrPresetGroups[group].radius);
    return property;
}

QList<FilterBatchParameter *> FilterHDRWorker::createBatchParameterList() const
{
    return FilterPresetLevels::batchParameterList(preset(),
                                                  QCoreApplication::translate("FilterHDRWorker", "filter/hdr"));
}

ActionProperty FilterHDRWorker::actionPropertyFromBatchParameter(const QList<FilterBatchParameter *> &parameters) const
{
    return FilterPresetLevels::actionProperty(*this, parameters);
}

QImage FilterHDRWorker::processHdrImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                        int progressEnd)
{
    if (image.isNull())
        return QImage();
    // A copy of its own, whose pixels the look changes.
    QImage out = FilterWorker::prepareSourceImage(image).copy();
    const int width = out.width(), height = out.height();
    // The look reads rows back to back; bands count pixels in ints.
    if (out.isNull() || out.bytesPerLine() != qsizetype(width) * 4 || qint64(width) * height * 4 > qint64(INT_MAX))
        return QImage();
    // A missing key reads as 0. For the look, processImage hands over only amount and radius, so
    // on that path the copy and saturation steps are skipped.
    const int saturation = parameters.value(QStringLiteral("saturation")).toInt();
    const int amount = parameters.value(QStringLiteral("amount")).toInt();
    const int radius = parameters.value(QStringLiteral("radius")).toInt();

    ToneMappingParameters settings;
    settings.pixel_bytes = 4;
    // Amount 50 gives power 30. The blur follows the shorter side, so it keeps its proportion to
    // the image at different sizes: radius 30 on 4000 × 3000 gives 3000 × 30 / 1024, about 87.9.
    settings.passes[0].power = float(amount * 60) / 100.0f;
    settings.passes[0].blur = float(qMin(width, height)) * float(radius) / 1024.0f;

    // The look's own steps ("stretch" 13, "mean" 4, "blur" 13, "lookup" 3) share
    // one range between the copy and the saturation.
    ProgressUtil::ProgressHelper progress(progressStart, progressEnd);
    if (saturation != 0)
        progress.add("copy", 3);
    progress.add("look", 33);
    if (saturation != 0)
        progress.add("saturation", 19);
    progress.analyze();

    unsigned char *data = out.bits();
    std::unique_ptr<unsigned char, decltype(&std::free)> before(nullptr, &std::free);
    // The look overwrites the pixels in place, so the saturation step needs a record of the
    // colours from before. It takes 3 bytes per pixel and is released with std::free on every
    // return.
    if (saturation != 0) {
        before.reset(static_cast<unsigned char *>(ImageUtil::newBuffer(size_t(width) * size_t(height) * 3)));
        if (!before)
            return QImage();
        FilterThreadWorkerReq req = hdrBufferRequest("HDRCopy", width, height);
        const auto r = progress.range("copy");
        runThreadWorkerN(&req,
                         {{QStringLiteral("src"), bandAddress(data)},
                          {QStringLiteral("srcbytes"), 4},
                          {QStringLiteral("dst"), bandAddress(before.get())},
                          {QStringLiteral("dstbytes"), 3},
                          {QStringLiteral("width"), width}},
                         height, int(r.first), int(r.second));
        if (isAborted())
            return image.copy();
    }

    FilterHDR look(this);
    look.apply_parameters(settings);
    const auto r = progress.range("look");
    if (!look.process_8bit_rgb_image(data, width, height, int(r.first), int(r.second))) {
        // Cancelled (the caller discards the copy) or short of memory.
        if (isAborted())
            return out;
        return QImage();
    }

    if (saturation != 0) {
        // This run counts pixels, not rows: width * height items, which the size check above keeps
        // within an int. No cancel check follows, as processImage makes one before it stores the
        // result.
        FilterThreadWorkerReq req = hdrBufferRequest("HDRSaturation", width, height);
        const auto s = progress.range("saturation");
        runThreadWorkerN(&req,
                         {{QStringLiteral("image"), bandAddress(data)},
                          {QStringLiteral("srcimage"), bandAddress(before.get())},
                          {QStringLiteral("saturation"), saturation}},
                         width * height, int(s.first), int(s.second));
    }
    return out;
}

QImage FilterHDRWorker::_brightness(const QImage &image, int brightness, const QPair<double, double> &range)
{
    // Positive values screen and the others multiply, with the absolute value as strength: -20
    // multiplies with 20. One table serves all three channels. lut is passed by address, so it
    // must live until the run ends.
    unsigned char table[256];
    const auto mode = brightness > 0 ? ColorUtil::BlendScreen : ColorUtil::BlendMultiply;
    for (int v = 0; v < 256; ++v)
        table[v] = uchar(qBound(0, ColorUtil::blendValue(v, mode, qAbs(brightness)), 255));
    const Lut lut(table, table, table);
    // A new image: the cached stage the curve reads stays as it is.
    QImage out = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return QImage();
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Lut");
    req.setImages(image, out);
    runThreadWorkerY(&req, {{QStringLiteral("lutRgb"), bandAddress(&lut)}}, true, int(range.first),
                     int(range.second));
    return out;
}

QImage FilterHDRWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                     int progressEnd)
{
    if (image.isNull())
        return QImage();
    // The kernels read 32-bit premultiplied words.
    const QImage source = FilterWorker::prepareSourceImage(image);
    if (source.isNull())
        return QImage();
    const int brightness = parameters.value(QStringLiteral("brightness")).toInt();
    const int type = parameters.value(QStringLiteral("type")).toInt();
    // Every type but 0 is the look. Vibrance is forced to 0 for type 0, so a value left in the map
    // has no effect there.
    const bool look = type != 0;
    const int vibrance = look ? parameters.value(QStringLiteral("vibrance")).toInt() : 0;
    const bool skintones = parameters.value(QStringLiteral("skintones")).toBool();

    // The nested operator settings come from history, presets and recipes: only an
    // operator of the offered list runs, within its table's bounds.
    const QVariantMap nested = parameters.value(kHdrStageTonemap).toMap();
    const QString tonemapType = nested.value(QStringLiteral("type")).toString();
    const bool tonemap = parameters.contains(kHdrStageTonemap) && hdrOfferedOperator(tonemapType);
    const QVariantMap tonemapParams =
        tonemap ? FilterTonemappingEngine::tonemapParamSpec(tonemapType).bounded(nested) : QVariantMap();

    // Stage keys and cache look-ups down the chain: a stage can be reused only
    // when every stage before it was.
    QVariantMap contrastParams;
    // The look's key leaves out saturation, so changing that keeps the cached stage. For type 0
    // the values are bounded before they form the key.
    if (look) {
        contrastParams = {{QStringLiteral("amount"), parameters.value(QStringLiteral("amount")).toInt()},
                          {QStringLiteral("radius"), parameters.value(QStringLiteral("radius")).toInt()}};
    } else {
        contrastParams = {{QStringLiteral("saturation"), parameters.value(QStringLiteral("saturation")).toInt()},
                          {QStringLiteral("amount"), parameters.value(QStringLiteral("amount")).toInt()},
                          {QStringLiteral("radius"), parameters.value(QStringLiteral("radius")).toInt()}};
        if (mHistogramWorker)
            contrastParams = mHistogramWorker->parameterSpec().bounded(contrastParams);
    }
    // Vibrance is a run of the tone-mapping worker on the "drago" defaults, with amount and
    // skintones set on top. Skintones thus enters the key only while vibrance is on.
    QVariantMap vibranceParams;
    if (vibrance != 0) {
        vibranceParams = FilterTonemappingEngine::tonemapDefaultParams(QStringLiteral("drago"));
        vibranceParams.insert(QStringLiteral("amount"), vibrance);
        vibranceParams.insert(QStringLiteral("skintones"), skintones);
    }
    const QString contrastStage = look ? kHdrStageLook : kHdrStageHist;
    const QVariantMap contrastKey = hdrKeyed(contrastParams, source);
    QImage current = _cached(contrastStage, contrastKey, source.size());
    const bool contrastHit = !current.isNull();
    bool vibranceHit = false, tonemapHit = false;
    QImage vibranceImage, tonemapImage;
    // Each look-up needs the image of the stage before, since its cacheKey is part of the key.
    // With vibrance on but not cached there is no input to form the operator's key, so tonemapHit
    // stays false and that stage runs.
    if (contrastHit) {
        QImage input = current;
        if (vibrance != 0) {
            vibranceImage = _cached(kHdrStageVibrance, hdrKeyed(vibranceParams, current), source.size());
            vibranceHit = !vibranceImage.isNull();
            input = vibranceImage;
        }
        if (tonemap && (vibrance == 0 || vibranceHit)) {
            tonemapImage = _cached(kHdrStageTonemap, hdrKeyed(tonemapParams, input), source.size());
            tonemapHit = !tonemapImage.isNull();
        }
    }

    ProgressUtil::ProgressHelper plan(progressStart, progressEnd);
    QStringList stages;
    // Stages that are off or cached are left out, so the rest fill the whole range. After
    // brightness alone moves to another non-zero value, with the earlier stages cached, the plan
    // and lastStages hold just "brightness".
    for (const ProgressUtil::ProgressData &stage : stageList()) {
        const QByteArray &name = stage.name;
        if ((name == "hist" && (look || contrastHit)) || (name == "hdr" && (!look || contrastHit))
            || (name == "vibrance" && (vibrance == 0 || vibranceHit)) || (name == "tonemap" && (!tonemap || tonemapHit))
            || (name == "brightness" && brightness == 0))
            continue;
        plan.add(name.constData(), stage.weight);
        stages << QString::fromLatin1(name);
    }
    plan.analyze();
    {
        QMutexLocker lock(&mMutex);
        mLastStages = stages;
    }

    // A sub-worker's null result: cancelled (a copy of the input) or failed (null).
    auto stageFailed = [this, &source]() { return isAborted() ? source.copy() : QImage(); };

    if (!contrastHit) {
        const QPair<double, double> range = plan.range(contrastStage.toLatin1().constData());
        if (look) {
            current = processHdrImage(source, contrastParams, int(range.first), int(range.second));
        } else if (mHistogramWorker) {
            mHistogramWorker->setController(controller());
            current = mHistogramWorker->processImage(source, contrastParams, int(range.first), int(range.second));
        } else {
            current = QImage();
        }
        // Checked before the store: a cancelled run can give an image that is only partly done,
        // and caching it would serve it again under a valid key.
        if (isAborted() || current.isNull())
            return stageFailed();
        _store(contrastStage, kHdrSlotContrast, contrastKey, current);
        // Both later workers were last fed from another contrast image, so they have to drop what
        // they hold.
        mTonemapWorker->reset(QVariant());
        mVibranceWorker->reset(QVariant());
    }

    if (look && vibrance != 0) {
        if (!vibranceHit) {
            // The key takes the cacheKey of the input, so it has to be built before current
            // becomes the vibrance image.
            const QVariantMap key = hdrKeyed(vibranceParams, current);
            const QPair<double, double> range = plan.range("vibrance");
            mVibranceWorker->setController(controller());
            vibranceImage = mVibranceWorker->processImage(current, vibranceParams, int(range.first), int(range.second));
            if (isAborted() || vibranceImage.isNull())
                return stageFailed();
            _store(kHdrStageVibrance, kHdrSlotVibrance, key, vibranceImage);
            mTonemapWorker->reset(QVariant());
        }
        current = vibranceImage;
    } else if (look) {
        // With vibrance off, the operator reads the contrast image directly. addempty marks the
        // vibrance slot accordingly, and when it reports a change the operator's worker is reset.
        // The inner block ends the lock before that call.
        bool changed;
        {
            QMutexLocker lock(&mMutex);
            changed = mCache.addempty(kHdrStageVibrance, kHdrSlotVibrance);
        }
        if (changed)
            mTonemapWorker->reset(QVariant());
    }

    if (tonemap) {
        if (!tonemapHit) {
            const QVariantMap key = hdrKeyed(tonemapParams, current);
            const QPair<double, double> range = plan.range("tonemap");
            mTonemapWorker->setController(controller());
            tonemapImage = mTonemapWorker->processImage(current, tonemapParams, int(range.first), int(range.second));
            if (isAborted() || tonemapImage.isNull())
                return stageFailed();
            _store(kHdrStageTonemap, kHdrSlotTonemap, key, tonemapImage);
        }
        current = tonemapImage;
    }

    if (isAborted())
        return QImage();
    if (brightness != 0) {
        current = _brightness(current, brightness, plan.range("brightness"));
        if (isAborted())
            return QImage();
    }
    // Sent even when every stage came from the cache and no kernel ran. With brightness 0 the
    // returned image may share its pixels with a cached one; QImage separates them on the first
    // write.
    progressChanged(progressEnd);
    return current;
}

LV_FILTER_WORKER(FilterHDRWorker);
