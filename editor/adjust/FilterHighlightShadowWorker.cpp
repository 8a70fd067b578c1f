/*
 * Treats a photo in up to four kernel passes: a luminance mask, its blur, the shadow and highlight
 * step, and an optional white and black step. The first two are skipped when the cache still holds
 * a mask for the same source and radius. The mutex guards only the cache, so reset() can clear it
 * while a run goes on with its own mask. An abort noticed after one of the first three passes ends
 * the run with a null image.
 */
#include "FilterHighlightShadowWorker.h"

#include "FilterThreadWorkerReq.h"
#include "FilterWorkerPreset.h"
#include "FilterWorkerRegistry.h"

#include <cmath>

namespace {

constexpr int kHighlightShadowLevels[] = {25, 50, 75, 100, 125, 150};

// Integer keys arrive as doubles from the panel and unbounded from the workers
// that call processImage directly.
int highlightShadowInt(const QVariantMap &parameters, const char *key, int defaultValue)
{
    const QVariant v = parameters.value(QLatin1String(key));
    bool ok = false;
    const double d = v.toDouble(&ok);
    // A missing key, text that is no number, NaN and infinity all give the default. Finite values
    // are rounded, not truncated: 49.6 becomes 50. The finite test must come first, because lround
    // has no defined result for NaN or infinity.
    return ok && std::isfinite(d) ? int(std::lround(d)) : defaultValue;
}

double highlightShadowReal(const QVariantMap &parameters, const char *key, double defaultValue)
{
    const QVariant v = parameters.value(QLatin1String(key));
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) ? d : defaultValue;
}

} // namespace

FilterHighlightShadowWorker::FilterHighlightShadowWorker()
{
    auto *preset = new FilterWorkerPreset;
    for (int level : kHighlightShadowLevels)
        preset->addLevel(level, QString::number(level), QString::number(level) + QLatin1Char('%'));
    preset->setDefaultLevel(1);
    setPreset(preset);
}

// The radius grows with the shorter side and is cut to whole pixels. For 4000 x 3000 at blur
// amount 50, b is 5.0 and 3000 / 720 * 5.0 = 20.8 gives 20. For a shorter side of 100 at amount 0
// the product is 0.35, which gives 0, and the blur is skipped.
int FilterHighlightShadowWorker::maskRadius(const QSize &size, int blurAmount)
{
    const double b = blurAmount * 5 / 100.0 + 2.5;
    return int(qMin(size.width(), size.height()) / 720.0 * b);
}

QImage FilterHighlightShadowWorker::processImage(const QImage &image, const QVariantMap &parameters,
                                                 int progressStart, int progressEnd)
{
    if (image.isNull())
        return QImage();
    const int shadowAlpha = highlightShadowInt(parameters, "shadowAlpha", 50);
    const int highlightAlpha = highlightShadowInt(parameters, "highlightAlpha", 50);
    const double shadowGamma = highlightShadowReal(parameters, "shadowGamma", 2.0);
    const double highlightGamma = highlightShadowReal(parameters, "highlightGamma", 3.0);
    const int blurAmount = highlightShadowInt(parameters, "blurAmount", 50);
    const int whiteAmount = highlightShadowInt(parameters, "whiteAmount", 0);
    const int blackAmount = highlightShadowInt(parameters, "blackAmount", 0);

    const int S = progressStart;
    const int E = progressEnd;
    // The progress range is split into thirds with integer division: 0 to 100 gives 33 and 66.
    // When the mask comes from the cache, progress starts at blurEnd.
    const int maskEnd = S + (E - S) / 3;
    const int blurEnd = S + (E - S) * 2 / 3;
    const QSize size = image.size();
    const int radius = maskRadius(size, blurAmount);
    // The mask belongs to this picture: a worker kept across edits must not reuse
    // the mask of an earlier picture of the same size.
    const QVariantMap cacheKey{{QStringLiteral("radius"), radius},
                               {QStringLiteral("source"), image.cacheKey()}};
    QImage blurred;
    {
        // The lock covers the lookup but not the passes, so a reset() from another thread does not
        // wait for the image work. The local QImage holds its own reference to the pixels and
        // outlives a cleared cache.
        QMutexLocker lock(&mCacheMutex);
        blurred = mCache.get(QStringLiteral("blur"), cacheKey, size);
        // On a miss the old mask goes before the new one is made, so two full-size masks need not
        // be in memory together.
        if (blurred.isNull())
            mCache.clear();
    }
    if (blurred.isNull()) {
        blurred = ImageUtil::newImage(size, QImage::Format_ARGB32_Premultiplied);
        if (blurred.isNull())
            return QImage();
        FilterThreadWorkerReq maskReq;
        maskReq.name = QStringLiteral("HighlightShadowMask");
        maskReq.setImages(image, blurred);
        runThreadWorkerY(&maskReq, QVariantMap(), true, S, maskEnd);
        // Leaving here, and again after the blur, keeps an unfinished mask out of the cache. Once
        // stored, it would be found under the same key and used by later runs.
        if (isAborted())
            return QImage();

        // The mask is blurred where it lies: "BlurGray" reads each block of rows
        // before it writes it, and its column pass keeps the rows still in its
        // window aside. A radius of 0 leaves the mask as it is.
        if (radius > 0) {
            FilterThreadWorkerReq blurReq;
            blurReq.name = QStringLiteral("BlurGray");
            blurReq.setImages(blurred, blurred);
            runThreadWorkerYX(&blurReq, {{QStringLiteral("radius"), radius}}, true, maskEnd, blurEnd);
            if (isAborted())
                return QImage();
        }
        QMutexLocker lock(&mCacheMutex);
        mCache.add(QStringLiteral("blur"), 0, cacheKey, blurred, size);
    }

    QImage result = ImageUtil::newImage(size, QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("HighlightShadow");
    req.setImages(image, result);
    // The mask travels by address, so blurred must stay alive and unchanged until the run below
    // has ended.
    const QVariantMap band{
        {QStringLiteral("pattern"), bandAddress(&blurred)},
        {QStringLiteral("highlightAlpha"), highlightAlpha},
        {QStringLiteral("shadowAlpha"), shadowAlpha},
        {QStringLiteral("highlightGamma"), highlightGamma},
        {QStringLiteral("shadowGamma"), shadowGamma},
    };
    runThreadWorkerY(&req, band, true, blurEnd, E);
    if (isAborted())
        return QImage();

    // With both amounts at 0 the pass is left out. Otherwise it works in place on the result, and
    // its progress range is empty because the step before has already reached E.
    if (whiteAmount != 0 || blackAmount != 0) {
        FilterThreadWorkerReq whiteBlack;
        whiteBlack.name = QStringLiteral("WhiteBlack");
        whiteBlack.setImages(result, result);
        runThreadWorkerY(&whiteBlack,
                         {{QStringLiteral("whiteAmount"), whiteAmount}, {QStringLiteral("blackAmount"), blackAmount}},
                         true, E, E);
    }
    return result;
}

void FilterHighlightShadowWorker::reset(const QVariant &)
{
    QMutexLocker lock(&mCacheMutex);
    mCache.clear();
}

ActionProperty FilterHighlightShadowWorker::presetActionProperty() const
{
    // Without a preset the value is the second level, 50. Only PresetHighlight sends the value to
    // the highlights; the other modes, PresetNone included, send it to the shadows. A value of 75
    // in highlight mode gives highlightAlpha 75 and shadowAlpha 0.
    const int value = preset() ? preset()->value() : kHighlightShadowLevels[1];
    const bool highlight = mPresetMode == PresetHighlight;
    ActionProperty property;
    property.set(QStringLiteral("highlightAlpha"), highlight ? value : 0);
    property.set(QStringLiteral("shadowAlpha"), highlight ? 0 : value);
    return property;
}

// The defaults equal the fallback values in processImage, so a missing key means the same in both
// places; change them together. The ranges are not enforced by processImage itself.
FilterParamSpec FilterHighlightShadowWorker::parameterSpec() const
{
    // The amounts go up to the highest preset level, which makes a second pass.
    return FilterParamSpec()
        .addInt(QStringLiteral("shadowAlpha"), 50, 0, 150)
        .addInt(QStringLiteral("highlightAlpha"), 50, 0, 150)
        .addReal(QStringLiteral("shadowGamma"), 2.0, 0.3, 3.0)
        .addReal(QStringLiteral("highlightGamma"), 3.0, 0.3, 3.0)
        .addInt(QStringLiteral("blurAmount"), 50, 0, 100)
        .addInt(QStringLiteral("whiteAmount"), 0, -100, 100)
        .addInt(QStringLiteral("blackAmount"), 0, -100, 100);
}

namespace {

// The argument is the preset mode; an absent one is 0.
[[maybe_unused]] const bool highlightShadowRegistered = FilterWorkerRegistry::add(
    QStringLiteral("FilterHighlightShadowWorker"), [](const QVariant &argument) -> FilterWorker * {
        auto *worker = new FilterHighlightShadowWorker;
        const int mode = argument.toInt();
        // The range test comes before the cast, so the enum never holds an undeclared value: 3 or
        // -1 becomes PresetNone.
        worker->setPresetMode(mode >= 0 && mode <= 2 ? FilterHighlightShadowWorker::PresetMode(mode)
                                                     : FilterHighlightShadowWorker::PresetNone);
        return worker;
    });

} // namespace
