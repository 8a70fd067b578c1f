#include "FilterSwimWorker.h"

#include "EffectKernelRun.h"
#include "FilterPerlinNoiseEngine.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"
#include "KernelRandom.h"

#include <climits>
#include <memory>

float FilterSwimWorker::rate(const QSize &size)
{
    return float(qMax(size.width(), size.height()) / 960.0);
}

QImage FilterSwimWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                      int progressEnd)
{
    const QImage source = prepareSourceImage(image);
    if (source.isNull())
        return QImage();
    // Every pixel is written by the kernel.
    QImage result = ImageUtil::newImage(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    const int type = parameters.value(QStringLiteral("type")).toInt();
    QVariantMap band{{QStringLiteral("amount"), parameters.value(QStringLiteral("amount"))},
                     {QStringLiteral("turbulence"), parameters.value(QStringLiteral("turbulence"))},
                     {QStringLiteral("rate"), rate(source.size())}};
    QString kernel = QStringLiteral("Underwater");
    // Only the turbulence field reads the noise tables.
    std::unique_ptr<FilterPerlinNoiseEngine> engine;
    if (type == 0) {
        // The same tables on every run: the seed is set on this thread just before,
        // and the field takes the tables of the second init().
        KernelRandom::seed(345);
        engine = std::make_unique<FilterPerlinNoiseEngine>();
        engine->init();
        engine->init();
        band.insert(QStringLiteral("engine"), bandAddress(engine.get()));
        kernel = QStringLiteral("Swim");
    }
    EffectKernelRun::rows(*this, kernel, source, result, band, progressStart, progressEnd);
    return result;
}

FilterParamSpec FilterSwimWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addInt(QStringLiteral("type"), 1, INT_MIN, INT_MAX)
        .addReal(QStringLiteral("amount"), 50, 1, 100)
        .addReal(QStringLiteral("turbulence"), 50, 1, 100);
}

LV_FILTER_WORKER(FilterSwimWorker);
