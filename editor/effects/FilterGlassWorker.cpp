/*
 * Gives a picture a glass look, either through a plain glass kernel or through a stained-glass
 * engine that is set up first and then read by its own kernel. Sizes scale with the picture's
 * shorter side, so that one radius setting looks alike on small and large pictures.
 */
#include "FilterGlassWorker.h"

#include "EffectKernelRun.h"
#include "FilterStainedGlassEngine.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

#include <climits>
#include <memory>

namespace {

double glassScale(const QSize &size)
{
    // A shorter side of 960 pixels gives a scale of 1; a 1920 x 1440 picture gives 1.5.
    return qMin(size.width(), size.height()) / 960.0;
}

} // namespace

float FilterGlassWorker::cellSize(int radius, const QSize &size)
{
    // With a shorter side of 480, radius 50 gives cells of 25 pixels, while radius 4 would give 2
    // and is raised to the minimum of 5.
    return qMax(5.0f, float(glassScale(size) * radius));
}

QImage FilterGlassWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                       int progressEnd)
{
    const QImage source = prepareSourceImage(image);
    if (source.isNull())
        return QImage();
    const int type = parameters.value(QStringLiteral("type")).toInt();
    const int radius = parameters.value(QStringLiteral("radius")).toInt();
    if (type != 0 && type != 1)
        return source.copy();
    // Every pixel is written by the kernel.
    QImage result = ImageUtil::newImage(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    const double scale = glassScale(source.size());
    if (type == 0) {
        const QVariantMap band{{QStringLiteral("factor"), scale}, {QStringLiteral("radius"), scale * radius}};
        EffectKernelRun::rows(*this, QStringLiteral("Glass"), source, result, band, progressStart, progressEnd);
        return result;
    }
    // The kernel reaches the engine through a bare address in the band, so ownership stays here
    // and the engine must live until the rows are done.
    auto engine = std::make_unique<FilterStainedGlassEngine>();
    engine->setCellSize(cellSize(radius, source.size()));
    engine->setGridNum(parameters.value(QStringLiteral("number")).toInt());
    engine->setRandom(parameters.value(QStringLiteral("random")).toBool());
    engine->setBorder(parameters.value(QStringLiteral("border")).toBool());
    // The seed is passed on as a QVariant, so a missing one arrives as an invalid value and not as
    // 0.
    engine->initRandomTable(source.width(), source.height(), parameters.value(QStringLiteral("seed")));
    const QVariantMap band{{QStringLiteral("engine"), bandAddress(engine.get())}};
    EffectKernelRun::rows(*this, QStringLiteral("StainedGlass"), source, result, band, progressStart, progressEnd);
    return result;
}

FilterParamSpec FilterGlassWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addInt(QStringLiteral("type"), 0, 0, 1)
        .addReal(QStringLiteral("radius"), 50, 1, 100)
        .addInt(QStringLiteral("number"), 6, INT_MIN, INT_MAX)
        .addBool(QStringLiteral("random"), true)
        .addBool(QStringLiteral("border"), true)
        .addInt(QStringLiteral("seed"), 0, 0, INT_MAX);
}

LV_FILTER_WORKER(FilterGlassWorker);
