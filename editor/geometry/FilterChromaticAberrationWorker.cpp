/*
 * Runs up to two colour-shift passes over a photo, the second reading the output of the first, and
 * skips a pass whose amount is 0. Amounts are first reduced to bounded integers, which decide both
 * the passes to run and how the progress range is divided. The two static helpers keep no state
 * and take the worker as an argument, so another worker can run them under its own progress and
 * abort handling.
 */
#include "FilterChromaticAberrationWorker.h"

#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

#include <cmath>

int FilterChromaticAberrationWorker::aberrationAmount(const QVariantMap &parameters, const char *key)
{
    const double v = parameters.value(QLatin1String(key)).toDouble();
    // Finiteness is tested before the cast, so an infinite value gives 0 rather than 100, while
    // 150 gives 100.
    return std::isfinite(v) ? int(qBound(-100.0, v, 100.0)) : 0;
}

QImage FilterChromaticAberrationWorker::aberrationPass(FilterWorker *worker, const QImage &source,
                                                       const QString &key, int value, int progressStart,
                                                       int progressEnd)
{
    QImage out = ImageUtil::newImage(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return QImage();
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("ColorAberration");
    req.setImages(source, out);
    worker->runThreadWorkerY(&req, {{key, value}}, true, progressStart, progressEnd);
    return out;
}

QImage FilterChromaticAberrationWorker::processImage(const QImage &source, const QVariantMap &parameters,
                                                     int progressStart, int progressEnd)
{
    if (source.isNull())
        return QImage();
    const int redCyan = aberrationAmount(parameters, "redcyan");
    const int blueYellow = aberrationAmount(parameters, "blueyellow");
    QImage result = source;
    int start = progressStart;
    int t = progressEnd - progressStart;
    if (redCyan != 0) {
        // With both amounts set, a range of 0..100 gives this pass 0..50 and the next 50..100;
        // alone it takes the whole range.
        const int end = blueYellow != 0 ? int(progressStart + 0.5 * t) : progressEnd;
        result = aberrationPass(this, source, QStringLiteral("redcyan"), redCyan, start, end);
        // The pass returns its image without looking at the abort state, so a non-null result
        // alone does not prove that it is complete.
        if (result.isNull() || isAborted())
            return QImage();
        t = int(t - 0.5 * t);
        start = end;
    }
    if (blueYellow != 0) {
        result = aberrationPass(this, result, QStringLiteral("blueyellow"), blueYellow, start, start + t);
        if (result.isNull() || isAborted())
            return QImage();
    }
    return result;
}

FilterParamSpec FilterChromaticAberrationWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addReal(QStringLiteral("redcyan"), 0, -100, 100)
        .addReal(QStringLiteral("blueyellow"), 0, -100, 100);
}

LV_FILTER_WORKER(FilterChromaticAberrationWorker);
