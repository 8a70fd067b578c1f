/*
 * Makes a dark channel of the photo, dehazes with it, then repeats both steps on the inverted
 * result to lift the shadows. processImage() gets the first channel from the cache or from
 * preProcessImage(), then postProcessImage() runs the two passes and calls preProcessImage() again
 * for the second channel. The halves talk through members: mFill names the buffer to write, mDark
 * and mBright the channels to read, and the airlights are left by the half that fills. Those
 * pointers are valid only while the local images of the run hold the pixels. The mutex guards the
 * cache alone and is not held while kernels run.
 */
#include "FilterMagicColorWorker.h"

#include "FilterThreadWorkerReq.h"
#include "FilterWorkerPreset.h"
#include "FilterWorkerRegistry.h"
#include "ProgressUtil.h"

#include <QMutexLocker>

#include <vector>

namespace {

QPair<int, int> magicRange(ProgressUtil::ProgressHelper &progress, const char *stage)
{
    const QPair<double, double> r = progress.range(stage);
    return qMakePair(int(r.first), int(r.second));
}

// The keys of the channel stages: what their kernels read, and the photo.
QVariantMap channelKey(const QVariantMap &parameters, const QImage &image)
{
    return {{QStringLiteral("cutoff"), parameters.value(QStringLiteral("cutoff"))},
            {QStringLiteral("smooth"), parameters.value(QStringLiteral("smooth"))},
            {QStringLiteral("source"), image.cacheKey()}};
}

// Fills in the source side only; these kernels get their output as an address among the band
// parameters.
FilterThreadWorkerReq magicRequest(const QString &kernel, const QImage &image)
{
    FilterThreadWorkerReq req;
    req.name = kernel;
    req.src = image.constBits();
    req.srcWidth = image.width();
    req.srcHeight = image.height();
    req.srcBytesPerLine = image.bytesPerLine();
    return req;
}

} // namespace

FilterMagicColorWorker::FilterMagicColorWorker()
{
    auto *preset = new FilterWorkerPreset;
    for (int i = 0; i < 10; ++i)
        preset->addLevel(10 * i + 5, QStringLiteral("%1%").arg(10 * (i + 1)), QString());
    // Levels count from 0, so this is the entry labelled "90%", whose value is 85.
    preset->setDefaultLevel(8);
    setPreset(preset);
}

FilterMagicColorWorker::~FilterMagicColorWorker() = default;

QImage FilterMagicColorWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                            int progressEnd)
{
    if (image.isNull() || image.depth() != 32)
        return QImage();
    const QSize size = image.size();
    ProgressUtil::ProgressHelper progress(progressStart, progressEnd);
    progress.add("pre", 22);
    progress.add("post", 287);
    progress.analyze();

    const QVariantMap key = channelKey(parameters, image);
    // The stage is held here while it is read: a reset from the panel only drops
    // the cache's reference.
    QImage pre;
    {
        QMutexLocker lock(&mCacheMutex);
        pre = mCache.get(QStringLiteral("pre"), key, size);
    }
    if (pre.isNull()) {
        // Nothing of an earlier photo or setting outlives a run that does not finish
        // this stage.
        {
            QMutexLocker lock(&mCacheMutex);
            mCache.remove(0);
        }
        pre = ImageUtil::newImage(size, QImage::Format_Alpha8);
        if (pre.isNull())
            return QImage();
        // Filled before it is shared, so bits() does not detach.
        mFill = pre.bits();
        const QPair<int, int> r = magicRange(progress, "pre");
        const bool done = preProcessImage(false, image, key, r.first, r.second);
        // Cleared before the result is looked at, so a failed run leaves no pointer to a buffer
        // about to be released.
        mFill = nullptr;
        if (!done)
            return QImage();
        // Reached only after every kernel of the stage has finished; an aborted run therefore
        // never leaves a half-filled channel for the next one.
        QMutexLocker lock(&mCacheMutex);
        mCache.add(QStringLiteral("pre"), 0, key, pre, size);
    } else {
        progress.remove("pre", true);
    }
    // The cache now shares this image, so constBits() matters: bits() would detach and copy the
    // whole channel. The local reference keeps the bytes alive until the pointer is cleared below.
    mDark = pre.constBits();
    const QPair<int, int> r = magicRange(progress, "post");
    const QImage result = postProcessImage(image, parameters, r.first, r.second);
    mDark = nullptr;
    return result;
}

// Three steps: the darkest values are taken from the image, smoothed if asked, and their airlight
// is measured from the finished channel. The caller must first point mFill at width x height
// bytes.
bool FilterMagicColorWorker::preProcessImage(bool inverse, const QImage &image, const QVariantMap &keyParameters,
                                             int progressStart, int progressEnd)
{
    if (!mFill || image.isNull())
        return false;
    const size_t n = size_t(image.width()) * size_t(image.height());
    ProgressUtil::ProgressHelper progress(progressStart, progressEnd);
    progress.add("darkest", 19);
    progress.add("gaussian", 60);
    progress.add("maxval", 3);
    progress.analyze();

    QVariantMap common = keyParameters;
    // The source key only tells photos apart in the cache; it is no setting for a kernel.
    common.remove(QStringLiteral("source"));
    const bool smooth = keyParameters.value(QStringLiteral("smooth")).toBool();
    // Without smoothing the first kernel writes straight into mFill and this stays empty. With it,
    // the first kernel writes here and the smoothing goes from here to mFill, using a second
    // buffer between its two directions.
    std::vector<unsigned char> scratch(smooth ? n : 0);
    {
        FilterThreadWorkerReq req = magicRequest(QStringLiteral("DehazeDarkest"), image);
        QVariantMap band = common;
        band.insert(QStringLiteral("type"), 1);
        band.insert(QStringLiteral("inverse"), inverse);
        band.insert(QStringLiteral("dst"), bandAddress(smooth ? scratch.data() : mFill));
        const QPair<int, int> r = magicRange(progress, "darkest");
        runThreadWorkerY(&req, band, true, r.first, r.second);
    }
    if (smooth && !isAborted()) {
        std::vector<unsigned char> between(n);
        FilterThreadWorkerReq req = magicRequest(QStringLiteral("DehazeNogpu"), image);
        const QPair<int, int> r = magicRange(progress, "gaussian");
        runThreadWorkerYX(&req,
                          {{QStringLiteral("cutoff"), keyParameters.value(QStringLiteral("cutoff"))},
                           {QStringLiteral("type"), 3},
                           {QStringLiteral("src"), bandAddress(scratch.data())},
                           {QStringLiteral("dst"), bandAddress(mFill)},
                           {QStringLiteral("buf"), bandAddress(between.data())}},
                          true, r.first, r.second);
    }
    // The airlight is not stored with the cached channel. A later run that finds the channel in
    // the cache relies on the member still holding the value from the run that made it, so nothing
    // else may write to it.
    int &airlight = inverse ? mBrightAirlight : mDarkAirlight;
    airlight = 0;
    if (!isAborted()) {
        FilterThreadWorkerReq req = magicRequest(QStringLiteral("DehazeNogpu"), image);
        QVariantMap band = common;
        band.insert(QStringLiteral("type"), 6);
        band.insert(QStringLiteral("src"), bandAddress(mFill));
        // Passed by address because this kernel delivers the value; the dehazing kernels later
        // receive it as a plain number.
        band.insert(QStringLiteral("airlight"), bandAddress(&airlight));
        const QPair<int, int> r = magicRange(progress, "maxval");
        runThreadWorkerY(&req, band, true, r.first, r.second);
    }
    return !isAborted();
}

// Expects mDark to be set, and returns a null image otherwise. The darkening result, or the photo
// when that pass is off, becomes the input of the brightening pass.
QImage FilterMagicColorWorker::postProcessImage(const QImage &image, const QVariantMap &parameters,
                                                int progressStart, int progressEnd)
{
    if (!mDark || image.isNull())
        return QImage();
    const int dark = parameters.value(QStringLiteral("amountDrk")).toInt();
    const int bright = parameters.value(QStringLiteral("amountBrt")).toInt();
    if (dark < 1 && bright < 1)
        return image;
    const QSize size = image.size();

    ProgressUtil::ProgressHelper progress(progressStart, progressEnd);
    progress.add("dark", 131);
    progress.add("brt", 155);
    // A pass that is off must leave the plan before analyze(), so that the other one is given its
    // range without it.
    if (dark < 1)
        progress.remove("dark", false);
    if (bright < 1)
        progress.remove("brt", false);
    progress.analyze();

    QImage result;
    if (dark < 1) {
        // Records the pass as off, which drops a bright channel made from its result.
        QMutexLocker lock(&mCacheMutex);
        mCache.addempty(QStringLiteral("dark"), 10);
    } else {
        // Smoothing and cutoff are missing from this key on purpose: changing either replaces the
        // "pre" stage, and storing that drops this one. A setting that only the darkening kernel
        // reads has to be added here, or a stale result would be reused.
        const QVariantMap darkKey{{QStringLiteral("amount"), dark},
                                  {QStringLiteral("tolerance"), parameters.value(QStringLiteral("tolerance"))},
                                  {QStringLiteral("skintones"), parameters.value(QStringLiteral("skintones"))},
                                  {QStringLiteral("source"), image.cacheKey()}};
        {
            QMutexLocker lock(&mCacheMutex);
            result = mCache.get(QStringLiteral("dark"), darkKey, size);
        }
        if (result.isNull()) {
            {
                QMutexLocker lock(&mCacheMutex);
                mCache.remove(10);
            }
            result = ImageUtil::newImage(size, QImage::Format_ARGB32_Premultiplied);
            if (result.isNull())
                return QImage();
            FilterThreadWorkerReq req;
            req.name = QStringLiteral("Dehaze");
            req.setImages(image, result);
            // Starts from all the caller's settings and overrides the ones that differ per pass;
            // "amount" in particular must become the darkening amount, whatever value the caller
            // gave it.
            QVariantMap band = parameters;
            band.insert(QStringLiteral("type"), 8);
            band.insert(QStringLiteral("dark"), bandAddress(mDark));
            band.insert(QStringLiteral("airlight"), mDarkAirlight);
            band.insert(QStringLiteral("amount"), dark);
            // Only the brightening pass works on the inverted photo.
            band.insert(QStringLiteral("inverse"), false);
            const QPair<int, int> r = magicRange(progress, "dark");
            runThreadWorkerY(&req, band, true, r.first, r.second);
            if (isAborted())
                return QImage();
            // Taken after the abort check, and held only to the end of this block. The brightening
            // part locks the same mutex again, and a QMutex is not recursive.
            QMutexLocker lock(&mCacheMutex);
            mCache.add(QStringLiteral("dark"), 10, darkKey, result, size);
        } else {
            progress.remove("dark", true);
        }
    }
    // The result cannot be null here: with both amounts below 1 the function has returned already,
    // so the darkening pass has run or was cached.
    if (bright < 1)
        return result;

    const QPair<int, int> brtRange = magicRange(progress, "brt");
    // Splits the brightening pass's own range once more, into making its channel and dehazing with
    // it.
    ProgressUtil::ProgressHelper nested(brtRange.first, brtRange.second);
    nested.add("pre", 21);
    nested.add("dehaze", 133);
    nested.analyze();
    const QImage base = dark < 1 ? image : result;
    // The key names the photo, not the darkened base that the channel is really made from. It
    // stays right because a new darkening result, once stored under order 10, drops this stage of
    // order 11.
    const QVariantMap key = channelKey(parameters, image);
    QImage channel;
    {
        QMutexLocker lock(&mCacheMutex);
        channel = mCache.get(QStringLiteral("brt"), key, size);
    }
    if (channel.isNull()) {
        {
            QMutexLocker lock(&mCacheMutex);
            mCache.remove(11);
        }
        channel = ImageUtil::newImage(size, QImage::Format_Alpha8);
        if (channel.isNull())
            return QImage();
        mFill = channel.bits();
        const QPair<int, int> r = magicRange(nested, "pre");
        // Works from base but with the photo's key, and leaves its airlight in mBrightAirlight, so
        // the darkening pass's value is untouched.
        const bool done = preProcessImage(true, base, key, r.first, r.second);
        mFill = nullptr;
        if (!done)
            return QImage();
        QMutexLocker lock(&mCacheMutex);
        mCache.add(QStringLiteral("brt"), 11, key, channel, size);
    } else {
        nested.remove("pre", true);
    }
    mBright = channel.constBits();
    QImage lifted = ImageUtil::newImage(size, QImage::Format_ARGB32_Premultiplied);
    if (!lifted.isNull()) {
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("Dehaze");
        req.setImages(base, lifted);
        QVariantMap band = parameters;
        band.insert(QStringLiteral("type"), 8);
        band.insert(QStringLiteral("dark"), bandAddress(mBright));
        band.insert(QStringLiteral("airlight"), mBrightAirlight);
        // Changing only this amount touches none of the cache keys, so the kernel below is all
        // that has to run again.
        band.insert(QStringLiteral("amount"), bright);
        band.insert(QStringLiteral("inverse"), true);
        const QPair<int, int> r = magicRange(nested, "dehaze");
        runThreadWorkerY(&req, band, true, r.first, r.second);
    }
    // Reached whether or not the allocation succeeded, so the pointer never outlives the channel
    // image.
    mBright = nullptr;
    if (lifted.isNull() || isAborted())
        return QImage();
    return lifted;
}

void FilterMagicColorWorker::reset(const QVariant &)
{
    // The lock keeps this from colliding with a run's cache access. Images that the run has
    // already fetched survive through its own references.
    QMutexLocker lock(&mCacheMutex);
    mCache.clear();
}

ActionProperty FilterMagicColorWorker::presetActionProperty() const
{
    // One level drives all three amounts; without a preset they are 0, which switches both passes
    // off.
    const int value = preset() ? preset()->value() : 0;
    ActionProperty property;
    property.set(QStringLiteral("amount"), value);
    property.set(QStringLiteral("amountDrk"), value);
    property.set(QStringLiteral("amountBrt"), value);
    return property;
}

// With the defaults both pass amounts are 0, so processImage() returns the photo unadjusted until
// an amount is given.
FilterParamSpec FilterMagicColorWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addInt(QStringLiteral("amount"), 0, 0, 100)
        .addInt(QStringLiteral("amountDrk"), 0, 0, 100)
        .addInt(QStringLiteral("amountBrt"), 0, 0, 100)
        .addInt(QStringLiteral("tolerance"), 40, 0, 50)
        .addBool(QStringLiteral("skintones"), false)
        .addBool(QStringLiteral("smooth"), false)
        .addInt(QStringLiteral("cutoff"), 100, 0, 100);
}

LV_FILTER_WORKER(FilterMagicColorWorker);
