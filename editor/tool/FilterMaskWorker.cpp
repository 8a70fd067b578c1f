#include "FilterMaskWorker.h"

#include "CoParallel.h"
#include "EditorMaskContext.h"
#include "EditorPropertyWidget.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

#include <QPainter>

#include <cstring>

QImage FilterMaskWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                      int progressEnd)
{
    const QVariantMap mask = parameters.value(QStringLiteral("parameters")).toMap();
    const auto *source = static_cast<const QImage *>(parameters.value(QStringLiteral("sourceImagePtr")).value<void *>());
    if (!source)
        return image;
    return makeImage(*source, image, mask, progressStart, progressEnd);
}

QImage FilterMaskWorker::makeImage(const QImage &source, const QImage &filtered, const QVariantMap &mask,
                                   int progressStart, int progressEnd)
{
    if (source.isNull() || source.size() != filtered.size())
        return QImage();
    // Both images take part pixel for pixel in the kernel's format.
    const QImage src = prepareSourceImage(source);
    const QImage top = prepareSourceImage(filtered);

    EditorMaskContext context;
    context.setMode(mask.value(QStringLiteral("mode")).toString());
    // Only a brush mask draws from the context's bitmaps; a shape is drawn from its
    // parameters alone, so its blend allocates none of them.
    if (context.isBrushMode()) {
        context.setImageSize(src.size());
        context.setSourceImage(src);
        context.setBitmapImage(mask.value(QStringLiteral("bitmapImage")).value<QImage>());
    }

    QImage result = ImageUtil::newImage(src.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    // The mask is drawn over a transparent image, its alpha becoming the weights.
    // A full-size picture is drawn in row bands on all threads: each band paints
    // the same picture shifted by its first row, so the pixels are those of one
    // painter over the whole image. A shape's brush is made once, here.
    const QRectF rect(0, 0, result.width(), result.height());
    QBrush shapeBrush;
    const bool brushMode = context.isBrushMode();
    const bool paints = brushMode
                            ? !context.bitmapImage().isNull()
                            : EditorMaskContext::createShapeBrush(
                                  mask.value(QStringLiteral("shapeParameters")).toMap(), rect.size(), shapeBrush);
    uchar *bits = result.bits();
    const qsizetype bytesPerLine = result.bytesPerLine();
    CoParallel::inBands(result.height(), threadCount(), [&](int first, int end) {
        std::memset(bits + first * bytesPerLine, 0, size_t((end - first) * bytesPerLine));
        if (!paints)
            return;
        QImage band(bits + first * bytesPerLine, result.width(), end - first, int(bytesPerLine),
                    QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&band);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                               | QPainter::SmoothPixmapTransform);
        painter.translate(0, -first);
        if (brushMode)
            context.drawBrush(&painter, rect.size(), rect, rect);
        else
            painter.fillRect(rect, shapeBrush);
    });

    FilterThreadWorkerReq req;
    req.name = QStringLiteral("MaskBlend");
    req.setImages(src, result);
    const QVariantMap band{
        {QStringLiteral("inverted"), false},
        {QStringLiteral("filterImagePtr"), QVariant::fromValue(static_cast<void *>(const_cast<QImage *>(&top)))},
    };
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
