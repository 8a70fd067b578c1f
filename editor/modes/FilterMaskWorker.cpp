/*
 * Limits a filter's result to a mask: draws the mask from its parameter map, then runs the
 * MaskBlend kernel over the source, the mask and the filtered image. processImage() unpacks the
 * parameters for makeImage(), which does the work and can be called directly. Loading the code
 * also installs this worker as the mask worker of the property widgets.
 */
#include "FilterMaskWorker.h"

#include "EditorMaskContext.h"
#include "EditorPropertyWidget.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

#include <QPainter>

QImage FilterMaskWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                      int progressEnd)
{
    const QVariantMap mask = parameters.value(QStringLiteral("parameters")).toMap();
    // The map carries only an address, so the caller must keep the source image alive until the
    // call returns.
    const auto *source = static_cast<const QImage *>(parameters.value(QStringLiteral("sourceImagePtr")).value<void *>());
    if (!source)
        return image;
    return makeImage(*source, image, mask, progressStart, progressEnd);
}

QImage FilterMaskWorker::makeImage(const QImage &source, const QImage &filtered, const QVariantMap &mask,
                                   int progressStart, int progressEnd)
{
    // A size mismatch gives a null image, whereas a missing source above gives the filtered image
    // back unchanged.
    if (source.isNull() || source.size() != filtered.size())
        return QImage();
    // Both images take part pixel for pixel in the kernel's format.
    const QImage src = prepareSourceImage(source);
    const QImage top = prepareSourceImage(filtered);

    EditorMaskContext context;
    context.setImageSize(src.size());
    context.setSourceImage(src);
    context.setBitmapImage(mask.value(QStringLiteral("bitmapImage")).value<QImage>());
    context.setMode(mask.value(QStringLiteral("mode")).toString());

    QImage result = ImageUtil::newImage(src.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    // Starts fully transparent, so pixels the mask does not draw on hold zero.
    result.fill(0);
    {
        // The inner scope ends the painter before result is handed to the kernel.
        QPainter painter(&result);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                               | QPainter::SmoothPixmapTransform);
        context.setShapeParameters(mask.value(QStringLiteral("shapeParameters")).toMap());
        const QRectF rect(0, 0, result.width(), result.height());
        context.drawMask(&painter, rect.size(), rect, rect);
    }

    FilterThreadWorkerReq req;
    req.name = QStringLiteral("MaskBlend");
    req.setImages(src, result);
    const QVariantMap band{
        {QStringLiteral("inverted"), false},
        {QStringLiteral("filterImagePtr"), QVariant::fromValue(static_cast<void *>(const_cast<QImage *>(&top)))},
    };
    // band holds the address of the local top, so the blend must be finished when this returns.
    runThreadWorkerY(&req, band, true, progressStart, progressEnd);
    return result;
}

LV_FILTER_WORKER(FilterMaskWorker);

namespace {

// Every tool property widget blends its apply through this worker.
[[maybe_unused]] const bool maskWorkerHooked = [] {
    EditorPropertyWidget::setMaskWorkerMaker([] { return new FilterMaskWorker; });
    return true;
}();

} // namespace
