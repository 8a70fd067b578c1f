/*
 * Keys a colour out by picking one of three kernels, packing its clamped settings into a map and
 * running it over the rows. Every type but 0 also needs the L*a*b* table, which is fetched from
 * the cache or built, then passed on by address. Progress depends on an order of calls: stages
 * that will not run are removed, then analyze() is called, and only then is range() asked for. The
 * mutex guards just the cache, so a table is built without holding it.
 */
#include "FilterChromakeyWorker.h"

#include "FilterColorReplacementWorker.h"

#include "ColorUtil.h"
#include "EditorMaskSource.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "ProgressUtil.h"

#include <cmath>

namespace {

const QString kChromaLabStage = QStringLiteral("lab");

// A missing, unreadable or non-finite value gives 0, not the default in parameterSpec(), so a map
// without "type" runs type 0. Clamping comes before the cast, which keeps the double within int's
// range; the cast then truncates, 50.7 to 50.
int chromaInt(const QVariantMap &parameters, const QString &name, int lo, int hi)
{
    bool ok = false;
    const double v = parameters.value(name).toDouble(&ok);
    return ok && std::isfinite(v) ? int(qBound(double(lo), v, double(hi))) : 0;
}

} // namespace

bool FilterChromakeyWorker::keysByBrightness(QRgb color)
{
    int h, s, v;
    ColorUtil::RgbToHsv(qRed(color), qGreen(color), qBlue(color), h, s, v);
    return v < 51 || s <= 50;
}

QImage FilterChromakeyWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                           int progressEnd)
{
    if (image.isNull())
        return QImage();
    const QImage source = prepareSourceImage(image);
    QImage result = ImageUtil::newImage(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (source.isNull() || result.isNull())
        return QImage();

    bool ok = false;
    uint color = parameters.value(QStringLiteral("color")).toUInt(&ok);
    // The fallback is black, whose HSV value is 0, so type 0 without a readable colour keys by
    // brightness.
    if (!ok)
        color = 0;
    const int type = chromaInt(parameters, QStringLiteral("type"), 0, 5);

    ProgressUtil::ProgressHelper progress(progressStart, progressEnd);
    progress.add({{"lab", 300}, {"distance", 30}, {"chroma", 30}});
    if (type == 0) {
        progress.remove("lab", false);
        progress.remove("distance", false);
    } else {
        progress.remove("chroma", false);
    }

    QVariantMap band{
        {QStringLiteral("color"), color},
        {QStringLiteral("type"), type},
        {QStringLiteral("tolerance"), chromaInt(parameters, QStringLiteral("tolerance"), 0, 1500)},
        {QStringLiteral("feathering"), chromaInt(parameters, QStringLiteral("feathering"), 0, 100)},
    };
    for (const char *name : {"hr0", "hr1", "hr2", "hr3"}) {
        const QString key = QString::fromLatin1(name);
        band.insert(key, chromaInt(parameters, key, -720, 1080));
    }

    // The table belongs to this picture: another picture of the same size has
    // another table. It stays referenced here while the keying reads it, whatever
    // reset() does meanwhile.
    QImage table;
    if (type != 0) {
        // Three 32-bit floats per pixel, laid out as three rows for each picture row: 4000 x 3000
        // pixels need 4000 x 9000 entries, 144 MB.
        const QSize tableSize(source.width(), 3 * source.height());
        // The key comes from the caller's image, not from source: a converted copy would carry a
        // new cacheKey on each run and never find its table again.
        const QVariantMap key{{QStringLiteral("source"), image.cacheKey()}};
        {
            QMutexLocker lock(&mCacheMutex);
            table = mCache.get(kChromaLabStage, key, tableSize);
        }
        if (table.isNull()) {
            progress.analyze();
            // Twelve bytes per pixel: a picture too large for them fails the run.
            const auto range = progress.range("lab");
            table = FilterColorReplacementWorker::makeLabTable(*this, source, int(range.first), int(range.second));
            if (table.isNull())
                return QImage();
            // An aborted build may have left the table half filled. It must not reach the cache,
            // where later runs would take it for complete.
            if (isAborted())
                return QImage();
            QMutexLocker lock(&mCacheMutex);
            mCache.add(kChromaLabStage, 0, key, table, tableSize);
        } else {
            // On a hit nothing is built, so the stage is dropped before analyze() and the keying
            // gets its share of the progress.
            progress.remove("lab", false);
            progress.analyze();
        }
        // Only an address travels in the map; the local table has to outlive the kernel run below.
        band.insert(QStringLiteral("labTable"), bandAddress(table.constBits()));
    } else {
        progress.analyze();
    }

    // The void pointer carries no type check: it must have been made from an EditorMaskSource
    // pointer. A missing entry gives null, and the run goes on without a bitmap.
    auto *mask = static_cast<EditorMaskSource *>(parameters.value(QStringLiteral("_maskSourcePtr")).value<void *>());
    if (mask && parameters.value(QStringLiteral("makeMaskBitmapImage")).toBool()) {
        mask->createBitmap(source.size());
        if (mask->bitmapImage().isNull())
            return QImage();
        band.insert(QStringLiteral("maskBitmapPtr"), bandAddress(&mask->bitmapImage()));
    }
    FilterThreadWorkerReq req;
    if (type != 0)
        req.name = QStringLiteral("ChromakeyDistance");
    else
        req.name = keysByBrightness(color) ? QStringLiteral("ChromakeyBW") : QStringLiteral("Chromakey");
    req.setImages(source, result);
    // The name must be that of the stage kept above for this type.
    const auto range = progress.range(type != 0 ? "distance" : "chroma");
    runThreadWorkerY(&req, band, true, int(range.first), int(range.second));
    if (isAborted())
        return QImage();
    return result;
}

void FilterChromakeyWorker::reset(const QVariant &)
{
    QMutexLocker lock(&mCacheMutex);
    mCache.clear();
}

FilterParamSpec FilterChromakeyWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addInt(QStringLiteral("type"), 1, 0, 5)
        .addReal(QStringLiteral("tolerance"), 50, 0, 1500)
        .addReal(QStringLiteral("feathering"), 50, 0, 100)
        .addValue(QStringLiteral("color"), QMetaType::UInt, 0u)
        .addInt(QStringLiteral("hr0"), 315, -720, 1080)
        .addInt(QStringLiteral("hr1"), 345, -720, 1080)
        .addInt(QStringLiteral("hr2"), 15, -720, 1080)
        .addInt(QStringLiteral("hr3"), 45, -720, 1080)
        .addBool(QStringLiteral("makeMaskBitmapImage"), false)
        .addPointer(QStringLiteral("_maskSourcePtr"), false);
}

LV_FILTER_WORKER(FilterChromakeyWorker);
