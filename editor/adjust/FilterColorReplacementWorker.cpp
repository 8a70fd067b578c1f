/*
 * Recolours pixels near a picked colour in two kernel passes: "Rgb2LAB" turns the prepared source
 * into a table of floats, and "ColorReplacement" reads that table with the source and writes the
 * result. The table is looked up in mCache first, so a second run on the same image goes straight
 * to the replacement. mCacheMutex guards mCache and is held just for the lookup, the store and the
 * clearing, not while kernels run. A null image comes back for a null input, failed memory or an
 * aborted run.
 */
#include "FilterColorReplacementWorker.h"

#include "EditorMaskSource.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "ProgressUtil.h"

#include <cmath>

namespace {

const QString kLabStage = QStringLiteral("lab");

} // namespace

QImage FilterColorReplacementWorker::processImage(const QImage &image, const QVariantMap &parameters,
                                                  int progressStart, int progressEnd)
{
    if (image.isNull())
        return QImage();
    const QImage source = prepareSourceImage(image);
    QImage result = ImageUtil::newImage(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (source.isNull() || result.isNull())
        return QImage();

    bool ok = false;
    const double t = parameters.value(QStringLiteral("tolerance")).toDouble(&ok);
    // The tolerance is clamped before the cast and then loses its fraction, so 50.7 counts as 50
    // and 200 as 180. A missing, unreadable, infinite or NaN value becomes 0.
    const int tolerance = ok && std::isfinite(t) ? int(qBound(0.0, t, 180.0)) : 0;
    const uint color = parameters.value(QStringLiteral("color")).toUInt(&ok);

    ProgressUtil::ProgressHelper progress(progressStart, progressEnd);
    progress.add({{"lab", 300}, {"replacement", 30}});
    progress.analyze();

    // The table belongs to this picture: another picture of the same size has
    // another table.
    const QSize tableSize(source.width(), 3 * source.height());
    // The key comes from the incoming image, not from the prepared source. Qt gives an image a new
    // cacheKey when its pixels are altered, so an edited picture does not match an older table.
    const QVariantMap key{{QStringLiteral("source"), image.cacheKey()}};
    QImage table;
    {
        QMutexLocker lock(&mCacheMutex);
        table = mCache.get(kLabStage, key, tableSize);
    }
    if (table.isNull()) {
        // Twelve bytes per pixel: a picture too large for them fails the run.
        const auto range = progress.range("lab");
        table = makeLabTable(*this, source, int(range.first), int(range.second));
        if (table.isNull())
            return QImage();
        // The abort test must come before the store: a table left half filled would otherwise be
        // found under a valid key by the next run.
        if (isAborted())
            return QImage();
        QMutexLocker lock(&mCacheMutex);
        mCache.add(kLabStage, 0, key, table, tableSize);
    } else {
        progress.remove("lab", true);
    }

    // The table goes in as a bare address, so the local variable table has to live until the
    // kernel run has returned. It holds its own reference to the pixels, which is why reset() may
    // clear the cache meanwhile. The parameter "hue" reaches the kernel under the name "newHue".
    QVariantMap band{
        {QStringLiteral("tolerance"), tolerance},
        {QStringLiteral("newHue"), parameters.value(QStringLiteral("hue"))},
        {QStringLiteral("color"), ok ? color : 0u},
        {QStringLiteral("saturation"), parameters.value(QStringLiteral("saturation"))},
        {QStringLiteral("lightness"), parameters.value(QStringLiteral("lightness"))},
        {QStringLiteral("labTable"), bandAddress(table.constBits())},
    };
    auto *mask = static_cast<EditorMaskSource *>(parameters.value(QStringLiteral("_maskSourcePtr")).value<void *>());
    if (mask && parameters.value(QStringLiteral("makeMaskBitmapImage")).toBool()) {
        mask->createBitmap(source.size());
        if (mask->bitmapImage().isNull())
            return QImage();
        band.insert(QStringLiteral("maskBitmapPtr"), bandAddress(&mask->bitmapImage()));
    }
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("ColorReplacement");
    req.setImages(source, result);
    const auto range = progress.range("replacement");
    runThreadWorkerY(&req, band, true, int(range.first), int(range.second));
    if (isAborted())
        return QImage();
    return result;
}

void FilterColorReplacementWorker::reset(const QVariant &)
{
    QMutexLocker lock(&mCacheMutex);
    mCache.clear();
}

FilterParamSpec FilterColorReplacementWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addValue(QStringLiteral("color"), QMetaType::UInt, 0u)
        .addReal(QStringLiteral("tolerance"), 50, 0, 180)
        .addInt(QStringLiteral("hue"), 180, 0, 360)
        .addReal(QStringLiteral("saturation"), 0, -100, 100)
        .addReal(QStringLiteral("lightness"), 0, -100, 100)
        .addBool(QStringLiteral("makeMaskBitmapImage"), false)
        .addPointer(QStringLiteral("_maskSourcePtr"), false);
}

LV_FILTER_WORKER(FilterColorReplacementWorker);

QImage FilterColorReplacementWorker::makeLabTable(FilterWorker &worker, const QImage &source, int progressStart,
                                                  int progressEnd)
{
    // Three floats take 12 bytes and an ARGB32 pixel takes 4, hence three times the rows: a 100 x
    // 50 source gets a 100 x 150 table of 60000 bytes.
    QImage table = ImageUtil::newImage(QSize(source.width(), 3 * source.height()), QImage::Format_ARGB32);
    if (table.isNull())
        return QImage();
    FilterThreadWorkerReq labReq;
    labReq.name = QStringLiteral("Rgb2LAB");
    QImage none;
    labReq.setImages(source, none);
    worker.runThreadWorkerY(&labReq, {{QStringLiteral("labTable"), bandAddress(table.constBits())}}, true,
                            progressStart, progressEnd);
    return table;
}
