/*
 * Corrects a lens in a fixed chain: the two colour-fringe passes, then distortion, then
 * perspective, each reading the previous output. The finished geometry is cached without its
 * background, so a change of fill alone repeats only the last painting step. The mutex guards the
 * cache and is not held while the passes run. An aborted or failed run returns a null image before
 * it reaches the cache.
 */
#include "FilterLensCorrectionWorker.h"

#include "CoBrush.h"
#include "FilterChromaticAberrationWorker.h"
#include "FilterPerspectiveWorker.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"

#include <QMutexLocker>

namespace {

const QString kLensBackgroundKey = QStringLiteral("backgroundBrush");
const QString kLensCacheName = QStringLiteral("image");
// The source the cached result was made from: a replay of the same correction on
// another picture of the same size must not find it.
const QString kLensSourceKey = QStringLiteral("&&_source_");

} // namespace

FilterLensCorrectionWorker::FilterLensCorrectionWorker()
    : mPerspective(new FilterPerspectiveWorker)
{
}

FilterLensCorrectionWorker::~FilterLensCorrectionWorker() = default;

void FilterLensCorrectionWorker::reset(const QVariant &)
{
    // The same mutex covers the lookup and the store in processImage, so clearing cannot overlap
    // with either.
    QMutexLocker lock(&mCacheMutex);
    mCache.clear();
}

QImage FilterLensCorrectionWorker::processImage(const QImage &source, const QVariantMap &parameters,
                                                int progressStart, int progressEnd)
{
    if (source.isNull())
        return QImage();
    const int redCyan = FilterChromaticAberrationWorker::aberrationAmount(parameters, "redcyan");
    const int blueYellow = FilterChromaticAberrationWorker::aberrationAmount(parameters, "blueyellow");
    const int distortion = FilterChromaticAberrationWorker::aberrationAmount(parameters, "distortion");

    // The geometry alone decides the cached result; the run's own bookkeeping
    // ("_" keys) changes from run to run and is left out.
    QVariantMap key;
    // Every other parameter joins the key, including those that only the perspective step reads; a
    // new one therefore invalidates the cached result by itself.
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        if (it.key() != kLensBackgroundKey && !it.key().startsWith(QLatin1Char('_')))
            key.insert(it.key(), it.value());
    // QImage changes its cacheKey when its pixels are modified, so an edited source misses the
    // cache too.
    key.insert(kLensSourceKey, source.cacheKey());

    QImage out;
    {
        QMutexLocker lock(&mCacheMutex);
        out = mCache.get(kLensCacheName, key, source.size());
        // The earlier result goes before the new one is made.
        if (out.isNull())
            mCache.clear();
    }
    if (out.isNull()) {
        QImage I = source;
        int b = progressStart;
        int t = progressEnd - progressStart;
        if (redCyan != 0) {
            // Each step takes a share of what remains. With all steps active, 0..100 is split into
            // red-cyan 0..20, blue-yellow 20..36, distortion 36..68 and perspective 68..100; a
            // skipped step leaves its share to those after it.
            const int end = int(b + 0.2 * t);
            I = FilterChromaticAberrationWorker::aberrationPass(this, source, QStringLiteral("redcyan"), redCyan, b,
                                                                end);
            b = end;
            t = int(t - 0.2 * t);
        }
        if (!I.isNull() && !isAborted() && blueYellow != 0) {
            const int end = int(b + 0.2 * t);
            I = FilterChromaticAberrationWorker::aberrationPass(this, I, QStringLiteral("blueyellow"), blueYellow, b,
                                                                end);
            b = end;
            t = int(t - 0.2 * t);
        }
        // Covers both fringe passes: after a failed or aborted first pass the second is skipped
        // and the run ends here.
        if (I.isNull() || isAborted())
            return QImage();
        if (distortion != 0) {
            // The kernel leaves pixels whose source lies outside the photo unwritten.
            out = ImageUtil::newTransparentImage(source.size(), QImage::Format_ARGB32_Premultiplied);
            if (out.isNull())
                return QImage();
            const int end = int(b + 0.5 * t);
            FilterThreadWorkerReq req;
            req.name = QStringLiteral("Distortion");
            req.setImages(I, out);
            runThreadWorkerY(&req,
                             {{QStringLiteral("amount"), distortion},
                              {QStringLiteral("crop"), parameters.value(QStringLiteral("crop")).toBool()}},
                             true, b, end);
            b = end;
            if (isAborted())
                return QImage();
        } else {
            // Shares the pixels of I, which may still be the source itself when no fringe pass
            // ran.
            out = I;
        }
        // Drops this reference so that, after a distortion pass, the intermediate image is not
        // kept in memory during the perspective step.
        I = QImage();

        QVariantMap P = parameters;
        P.insert(QStringLiteral("p_mode"), 1);
        // The fill must stay out of this step: the key ignores the background, so a result with
        // one painted in would be returned for later runs with another fill.
        P.remove(kLensBackgroundKey);
        // The perspective worker is a separate object, so it is given this run's controller before
        // it starts.
        mPerspective->setController(controller());
        out = mPerspective->processImage(out, P, b, progressEnd);
        if (out.isNull() || isAborted())
            return QImage();
        // Reached only by a complete result, which is stored under the key built before rendering.
        QMutexLocker lock(&mCacheMutex);
        mCache.add(kLensCacheName, 0, key, out, source.size());
    }

    // Runs for cached and new results alike. The painted image is returned but not stored, and a
    // fill of opacity 0 leaves the geometry result as it is.
    if (parameters.contains(kLensBackgroundKey)) {
        CoBrush brush;
        brush.restore(parameters.value(kLensBackgroundKey).toString());
        if (brush.opacity() > 0)
            return FilterPerspectiveWorker::drawPattern(out, parameters);
    }
    return out;
}

FilterParamSpec FilterLensCorrectionWorker::parameterSpec() const
{
    // "size", the perspective values, "angle" and "keepOriginalSize" are not read in this class;
    // they travel to the perspective worker in the copied map.
    return FilterParamSpec()
        .addReal(QStringLiteral("size"), 0, 0, 1)
        .addReal(QStringLiteral("distortion"), 0, -100, 100)
        .addReal(QStringLiteral("redcyan"), 0, -100, 100)
        .addReal(QStringLiteral("blueyellow"), 0, -100, 100)
        .addReal(QStringLiteral("perspectiveX"), 0, -1, 1)
        .addReal(QStringLiteral("perspectiveY"), 0, -1, 1)
        .addReal(QStringLiteral("angle"), 0, -360, 360)
        .addBool(QStringLiteral("crop"), false)
        .addBool(QStringLiteral("keepOriginalSize"), false)
        .addText(kLensBackgroundKey, QString());
}

LV_FILTER_WORKER(FilterLensCorrectionWorker);
