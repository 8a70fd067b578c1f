#include "FilterStrokesWorker.h"

#include "FilterStrokesEngine.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"

#include <cmath>
#include <memory>

QImage FilterStrokesWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                         int progressEnd)
{
    const QImage source = prepareSourceImage(image);
    if (source.isNull())
        return QImage();
    // Starts as the photo, so that nothing unwritten is ever shown.
    QImage result = source.copy();
    if (result.isNull())
        return QImage();
    const int type = parameters.value(QStringLiteral("type")).toInt();
    const int amount = parameters.value(QStringLiteral("amount")).toInt();
    const int angle = int(std::lround(parameters.value(QStringLiteral("angle")).toDouble()));
    const int radius = parameters.value(QStringLiteral("radius")).toInt();

    auto engine = std::make_unique<FilterStrokesEngine>();
    engine->setAngle(angle);
    engine->setJitterRadius(float(radius) / 100.0f);
    engine->init(source.width(), source.height());
    engine->generateShapes(amount, type);

    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Strokes");
    req.setImages(source, result);
    QVariantMap band{{QStringLiteral("engine"), bandAddress(engine.get())}, {QStringLiteral("type"), 0}};
    const int mid = progressStart + (progressEnd - progressStart) / 2;
    // Pass 0 over the shapes: one column of shape indices, in one band that draws
    // them in their order. Shapes overlap, and on every run the later one must
    // cover the earlier one, as it would not when threads raced for the cells.
    req.srcWidth = 1;
    req.srcHeight = int(engine->shapes().size());
    if (req.srcHeight > 0) {
        QVariantMap shapes = band;
        shapes.insert(QStringLiteral("threadIndex"), 0);
        shapes.insert(QStringLiteral("startY"), 0);
        shapes.insert(QStringLiteral("endY"), req.srcHeight);
        req.bands = {shapes};
        req.bandCount = 1;
        req.progressStart = progressStart;
        req.progressEnd = mid;
        runThreadWorker(&req);
    }
    band.insert(QStringLiteral("type"), 1);
    req.srcWidth = source.width();
    req.srcHeight = source.height();
    req.bands.clear();
    runThreadWorkerY(&req, band, true, mid, progressEnd);
    return result;
}

FilterParamSpec FilterStrokesWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addInt(QStringLiteral("type"), 1, 0, 3)
        .addInt(QStringLiteral("amount"), 10, 1, 100)
        .addReal(QStringLiteral("angle"), 135, 0, 360)
        .addReal(QStringLiteral("radius"), 20, 0, 100);
}

LV_FILTER_WORKER(FilterStrokesWorker);
