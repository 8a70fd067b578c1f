/*
 * Turns a pair of gradients into a table of 256 colours and recolours a photo through it.
 * makeTable evaluates the gradients once per table entry, so the "GradientMap" kernel needs only
 * the table, the blend id and the alpha, however large the photo is. Nothing is kept between runs.
 */
#include "FilterGradientMapWorker.h"

#include "FilterGradient.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"
#include "JsonConverter.h"

void FilterGradientMapWorker::makeTable(unsigned int *table, const QVariantMap &parameters)
{
    GradientEngine::FilterGradientMap colors(parameters.value(QStringLiteral("gradientColor")).value<QGradient>());
    GradientEngine::FilterGradientMap opacities(parameters.value(QStringLiteral("gradientOpacity")).value<QGradient>());
    for (GradientEngine::FilterGradientMap *map : {&colors, &opacities}) {
        // The axis runs from x = 0 to x = 255, so a table index serves directly as the x
        // coordinate in calcRate below.
        map->setPosition(QPointF(0, 0), QPointF(255, 0));
        map->smoothness = parameters.value(QStringLiteral("smoothness")).toDouble() / 100;
        map->reverse = parameters.value(QStringLiteral("reverse")).toBool();
        map->init();
    }
    for (int i = 0; i < 256; ++i) {
        // The rate is computed once and used for both maps. That holds because the loop above gave
        // them the same position and the same reverse flag.
        const double t = colors.calcRate(i, 0);
        QColor c = colors.valueForColor(t);
        c.setAlpha(opacities.valueForAlpha(t));
        table[i] = c.rgba();
    }
}

QImage FilterGradientMapWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                             int progressEnd)
{
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() || result.isNull())
        return QImage();
    // The table lives on this stack frame and the kernel receives only its address, so the run
    // must finish before the method returns.
    unsigned int table[256];
    makeTable(table, parameters);
    // Smoothness and reverse are not passed on, as they are already worked into the table.
    const QVariantMap band{{QStringLiteral("color"), QVariant::fromValue(static_cast<void *>(table))},
                           {QStringLiteral("blend"), parameters.value(QStringLiteral("blend"))},
                           {QStringLiteral("alpha"), parameters.value(QStringLiteral("alpha"))}};
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("GradientMap");
    req.setImages(image, result);
    runThreadWorkerY(&req, band, true, progressStart, progressEnd);
    return result;
}

FilterParamSpec FilterGradientMapWorker::parameterSpec() const
{
    // An unknown blend id is read as the normal mode.
    const int gradient = JsonConverter::gradientMetaTypeId();
    return FilterParamSpec()
        .addValue(QStringLiteral("gradient"), gradient, QVariant())
        .addValue(QStringLiteral("gradientColor"), gradient, QVariant())
        .addValue(QStringLiteral("gradientOpacity"), gradient, QVariant())
        .addReal(QStringLiteral("smoothness"), 100, 0, 100)
        .addBool(QStringLiteral("reverse"), false)
        .addText(QStringLiteral("blend"), QStringLiteral("normal"))
        .addReal(QStringLiteral("alpha"), 100, 0, 100);
}

LV_FILTER_WORKER(FilterGradientMapWorker);
