/*
 * Runs the haze removal as two stages on the thread workers, each looked up in the cache first,
 * and hands the result to another worker for the optional shadow step. processImage gets the dark
 * buffer from the cache or from preProcessImage, then lends it to postProcessImage through mDark
 * for the length of that call. The airlight travels beside it in mAirlight, outside the cache, so
 * the two must come from the same run. The mutex guards the cache alone; the pointers and the
 * airlight belong to one run, so runs on one object must not overlap.
 */
#include "FilterDehazeWorker.h"

#include "CoSettings.h"
#include "FilterScaleEngine.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerPreset.h"
#include "FilterWorkerRegistry.h"
#include "ProgressUtil.h"

#include <QMutexLocker>

#include <cstdint>
#include <vector>

namespace {

// Both ends are cut to whole numbers in the same way, so a boundary of 52.9 shared by two stages
// becomes 52 in both.
QPair<int, int> dehazeRange(ProgressUtil::ProgressHelper &progress, const char *stage)
{
    const QPair<double, double> r = progress.range(stage);
    return qMakePair(int(r.first), int(r.second));
}

} // namespace

FilterDehazeWorker::FilterDehazeWorker()
    : mShadowWorker(FilterWorkerRegistry::create(QStringLiteral("FilterHighlightShadowWorker")))
{
    auto *preset = new FilterWorkerPreset;
    for (int i = 0; i < 10; ++i) {
        // Each value is five below its label: i = 8 gives the label "90%" and the value 85.
        const int percent = 10 * (i + 1);
        preset->addLevel(percent - 5, QStringLiteral("%1%").arg(percent), QString());
    }
    preset->setDefaultLevel(8);
    setPreset(preset);
}

FilterDehazeWorker::~FilterDehazeWorker() = default;

QImage FilterDehazeWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                        int progressEnd)
{
    if (image.isNull() || image.depth() != 32)
        return QImage();
    const QSize size = image.size();
    ProgressUtil::ProgressHelper progress(progressStart, progressEnd);
    progress.add("pre", 83);
    progress.add("post", 74);
    progress.analyze();

    // Only what shapes the dark buffer is listed, so a change of "amount", "tolerance" or
    // "dehaze_shadow" finds the stage again.
    const QVariantMap preKey{{QStringLiteral("inverse"), parameters.value(QStringLiteral("inverse"))},
                             {QStringLiteral("smooth"), parameters.value(QStringLiteral("smooth"))},
                             {QStringLiteral("cutoff"), parameters.value(QStringLiteral("cutoff"))},
                             {QStringLiteral("source"), image.cacheKey()}};
    // The stage is held here while it is read: a reset from the panel only drops
    // the cache's reference.
    QImage pre;
    {
        QMutexLocker lock(&mCacheMutex);
        pre = mCache.get(QStringLiteral("pre"), preKey, size);
    }
    if (pre.isNull()) {
        // Nothing of an earlier picture or setting outlives a run that does not
        // finish this stage.
        {
            QMutexLocker lock(&mCacheMutex);
            // Dropping the stage before the refill also keeps mAirlight in step: preProcessImage
            // overwrites it, and an old buffer found by a later run would then be paired with the
            // wrong airlight.
            mCache.remove(0);
        }
        // Used as a packed plane of w x h bytes, which fits because a scan line is at least w
        // bytes long. At width 10, row 2 starts at byte 20, not at the padded line's 24, so the
        // buffer must be read as mDark + y x w and not through scanLine().
        pre = ImageUtil::newImage(size, QImage::Format_Alpha8);
        if (pre.isNull())
            return QImage();
        // Filled before it is shared, so bits() does not detach.
        mDarkFill = pre.bits();
        const QPair<int, int> r = dehazeRange(progress, "pre");
        preProcessImage(image, preKey, r.first, r.second);
        mDarkFill = nullptr;
        // An aborted run may have left the buffer partly filled, so it is given up before it can
        // reach the cache.
        if (isAborted())
            return QImage();
        {
            QMutexLocker lock(&mCacheMutex);
            mCache.add(QStringLiteral("pre"), 0, preKey, pre, size);
        }
        if (mShadowWorker)
            mShadowWorker->reset(QVariant());
    } else {
        progress.remove("pre", true);
    }
    // The local "pre" holds a reference to these bytes until the method returns, so mDark stays
    // valid even if reset() clears the cache meanwhile.
    mDark = pre.constBits();
    const QPair<int, int> r = dehazeRange(progress, "post");
    const QImage result = postProcessImage(image, parameters, r.first, r.second);
    mDark = nullptr;
    return result;
}

void FilterDehazeWorker::preProcessImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                         int progressEnd)
{
    if (!mDarkFill || image.isNull())
        return;
    const int w = image.width();
    const int h = image.height();
    const size_t n = size_t(w) * size_t(h);
    ProgressUtil::ProgressHelper progress(progressStart, progressEnd);
    progress.add("darkest", 19);
    progress.add("gaussian", 60);
    progress.add("maxval", 3);
    progress.analyze();

    // The planes of this method are passed on by address, so each must outlive the run that uses
    // it. This one is written by the first pass and read by the second, which puts its result into
    // mDarkFill.
    std::vector<unsigned char> dark(n);
    {
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("DehazeDarkest");
        req.src = image.constBits();
        req.srcWidth = w;
        req.srcHeight = h;
        req.srcBytesPerLine = image.bytesPerLine();
        const QPair<int, int> r = dehazeRange(progress, "darkest");
        runThreadWorkerY(&req,
                         {{QStringLiteral("inverse"), parameters.value(QStringLiteral("inverse"))},
                          {QStringLiteral("type"), 1},
                          {QStringLiteral("dst"), bandAddress(dark.data())}},
                         true, r.first, r.second);
    }
    {
        std::vector<unsigned char> between(n);
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("DehazeNogpu");
        req.src = image.constBits();
        req.srcWidth = w;
        req.srcHeight = h;
        req.srcBytesPerLine = image.bytesPerLine();
        const QPair<int, int> r = dehazeRange(progress, "gaussian");
        runThreadWorkerYX(&req,
                          {{QStringLiteral("cutoff"), parameters.value(QStringLiteral("cutoff"))},
                           {QStringLiteral("type"), 3},
                           {QStringLiteral("src"), bandAddress(dark.data())},
                           {QStringLiteral("dst"), bandAddress(mDarkFill)},
                           {QStringLiteral("buf"), bandAddress(between.data())}},
                          true, r.first, r.second);
    }
    // Set to 0 first, so that a last pass that does not run leaves no airlight of an earlier
    // picture behind. That pass reads mDarkFill and therefore has to follow the smoothing.
    mAirlight = 0;
    {
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("DehazeNogpu");
        req.src = image.constBits();
        req.srcWidth = w;
        req.srcHeight = h;
        req.srcBytesPerLine = image.bytesPerLine();
        const QPair<int, int> r = dehazeRange(progress, "maxval");
        runThreadWorkerY(&req,
                         {{QStringLiteral("type"), 6},
                          {QStringLiteral("src"), bandAddress(mDarkFill)},
                          {QStringLiteral("airlight"), bandAddress(&mAirlight)}},
                         true, r.first, r.second);
    }
}

QImage FilterDehazeWorker::postProcessImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                            int progressEnd)
{
    if (!mDark || image.isNull())
        return QImage();
    const QSize size = image.size();
    const int w = size.width();
    const int shadow = parameters.value(QStringLiteral("dehaze_shadow")).toInt();

    // The view is returned ahead of the second stage, so it neither reads nor changes the cached
    // "dehaze" image.
    if (CoSettings::isTesting() && parameters.value(QStringLiteral("test_mode")).toInt() == 1) {
        QImage view = ImageUtil::newImage(size, QImage::Format_ARGB32_Premultiplied);
        if (view.isNull())
            return QImage();
        for (int y = 0; y < size.height(); ++y) {
            auto *line = reinterpret_cast<uint32_t *>(view.scanLine(y));
            const unsigned char *d = mDark + qint64(y) * w;
            // The multiplication copies the byte into red, green and blue: 0x40 gives 0xFF404040.
            // Even 255 gives just 0xFFFFFF, so nothing carries into alpha.
            for (int x = 0; x < w; ++x)
                line[x] = 0xFF000000u + uint32_t(d[x]) * 0x010101u;
        }
        return view;
    }

    ProgressUtil::ProgressHelper progress(progressStart, progressEnd);
    progress.add("dehaze", 78);
    progress.add("hshadow", 264);
    // Taken out before analyze(), because the shadow step further down is skipped on the same
    // condition.
    if (shadow < 1)
        progress.remove("hshadow", false);
    progress.analyze();

    // The shadow strength is left out because it is applied after this stage, so changing it alone
    // reuses the image. The settings of the dark buffer are left out because a new buffer drops
    // this stage; without that, two buffers that happen to share an airlight would be mistaken for
    // each other.
    const QVariantMap key{{QStringLiteral("airlight"), mAirlight},
                          {QStringLiteral("tolerance"), parameters.value(QStringLiteral("tolerance"))},
                          {QStringLiteral("amount"), parameters.value(QStringLiteral("amount"))},
                          {QStringLiteral("source"), image.cacheKey()}};
    QImage result;
    {
        QMutexLocker lock(&mCacheMutex);
        result = mCache.get(QStringLiteral("dehaze"), key, size);
    }
    if (result.isNull()) {
        result = ImageUtil::newImage(size, QImage::Format_ARGB32_Premultiplied);
        if (result.isNull())
            return QImage();
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("Dehaze");
        req.setImages(image, result);
        QVariantMap band = key;
        // The source's key only tells pictures apart in the cache; the kernel gets the photo
        // itself through the request.
        band.remove(QStringLiteral("source"));
        band.insert(QStringLiteral("type"), 8);
        band.insert(QStringLiteral("dark"), bandAddress(mDark));
        const QPair<int, int> r = dehazeRange(progress, "dehaze");
        runThreadWorkerY(&req, band, true, r.first, r.second);
        if (isAborted())
            return QImage();
        {
            QMutexLocker lock(&mCacheMutex);
            mCache.add(QStringLiteral("dehaze"), 10, key, result, size);
        }
        // The input of the shadow step has just changed, so whatever that worker kept from the
        // former one is dropped.
        if (mShadowWorker)
            mShadowWorker->reset(QVariant());
    } else {
        progress.remove("dehaze", true);
    }

    if (shadow >= 1 && mShadowWorker) {
        mShadowWorker->setController(controller());
        const QPair<int, int> r = dehazeRange(progress, "hshadow");
        // Assigning to "result" leaves the cached image as it was before the shadows, ready for
        // another strength.
        result = mShadowWorker->processImage(
            result, {{QStringLiteral("highlightAlpha"), 0}, {QStringLiteral("shadowAlpha"), shadow}}, r.first,
            r.second);
    }
    return result;
}

QImage FilterDehazeWorker::scaleImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                      int progressEnd)
{
    const QSize target = parameters.value(QStringLiteral("size")).toSize();
    if (image.isNull() || target.width() <= 0 || target.height() <= 0)
        return QImage();
    FilterScaleEngine::ScaleInfo *info = FilterScaleEngine::calcScaleInfo(
        image, image.width(), image.height(), target.width(), target.height(), 1);
    if (!info)
        return QImage();
    QImage scaled = ImageUtil::newImage(target, QImage::Format_ARGB32_Premultiplied);
    // A failed allocation skips the run but still reaches the release of the scale info below, and
    // the null image is returned.
    if (!scaled.isNull()) {
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("Scale");
        req.setImages(image, scaled);
        runThreadWorkerY(&req, {{QStringLiteral("scaleInfo"), bandAddress(info)}}, false, progressStart,
                         progressEnd);
    }
    FilterScaleEngine::freeScaleInfo(info);
    return scaled;
}

void FilterDehazeWorker::reset(const QVariant &)
{
    {
        QMutexLocker lock(&mCacheMutex);
        mCache.clear();
    }
    // Done after the lock is released, so the other worker's code does not run under mCacheMutex.
    if (mShadowWorker)
        mShadowWorker->reset(QVariant());
}

ActionProperty FilterDehazeWorker::presetActionProperty() const
{
    ActionProperty property;
    // The fallback of 85 equals the value of the preset's default level, 10 x (8 + 1) - 5.
    property.set(QStringLiteral("amount"), preset() ? preset()->value() : 85);
    return property;
}

FilterParamSpec FilterDehazeWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addInt(QStringLiteral("amount"), 50, 0, 100)
        .addInt(QStringLiteral("tolerance"), 40, 0, 50)
        .addInt(QStringLiteral("dehaze_shadow"), 0, 0, 150)
        .addInt(QStringLiteral("cutoff"), 100, 0, 100);
}

LV_FILTER_WORKER(FilterDehazeWorker);
