#include "FilterFillPatternWorker.h"

#include "CoBrush.h"
#include "EffectKernelRun.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

#include <QBrush>
#include <QPainter>

QImage FilterFillPatternWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                             int progressEnd)
{
    const int alpha = parameters.value(QStringLiteral("alpha")).toInt();
    const QString text = parameters.value(QStringLiteral("pattern")).toString();
    if (alpha == 0 || text.isEmpty() || image.isNull())
        return image;
    const QImage source = prepareSourceImage(image);
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (source.isNull() || result.isNull())
        return QImage();
    CoBrush fill;
    fill.restore(text);
    QBrush brush = fill.qBrush(QSizeF(image.size()), QSizeF(-1, -1));
    // The pattern's origin at the picture's centre, so that its angle turns about it.
    brush.setTransform(brush.transform() * QTransform::fromTranslate(image.width() / 2, image.height() / 2));
    // A pattern moved by whole pixels only repeats with its tile: one period of it
    // is the canvas, which the kernel tiles over the picture.
    QImage canvas = ImageUtil::fillCanvas(brush, image.size());
    if (canvas.isNull())
        return image;
    QVariantMap band = parameters;
    band.insert(QStringLiteral("pattern"), bandAddress(&canvas));
    band.insert(QStringLiteral("blendMode"), parameters.value(QStringLiteral("blend")));
    EffectKernelRun::rows(*this, QStringLiteral("Blend"), source, result, band, progressStart, progressEnd);
    return result;
}

FilterParamSpec FilterFillPatternWorker::parameterSpec() const
{
    // An unknown blend id blends as the normal mode.
    return FilterParamSpec()
        .addText(QStringLiteral("pattern"), QString())
        .addText(QStringLiteral("blend"), QStringLiteral("normal"))
        .addReal(QStringLiteral("alpha"), 0, 0, 100);
}

LV_FILTER_WORKER(FilterFillPatternWorker);
