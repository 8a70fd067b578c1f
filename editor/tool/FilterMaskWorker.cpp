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
    auto *into = static_cast<QImage *>(parameters.value(QStringLiteral("resultImagePtr")).value<void *>());
    return makeImage(*source, image, mask, progressStart, progressEnd, into);
}

QImage FilterMaskWorker::makeImage(const QImage &source, const QImage &filtered, const QVariantMap &mask,
                                   int progressStart, int progressEnd, QImage *into)
{
    if (source.isNull() || source.size() != filtered.size())
        return QImage();
    if (into && (into->size() != source.size() || into->format() != QImage::Format_ARGB32_Premultiplied))
        return QImage();
    // Both images take part pixel for pixel in the kernel's format. The result
    // image that holds the filtered pixels themselves is read as it is written.
    const QImage src = prepareSourceImage(source);
    const bool overFiltered = into && into->constBits() == filtered.constBits();
    const QImage top = overFiltered ? QImage() : prepareSourceImage(filtered);

    EditorMaskContext context;
    context.setMode(mask.value(QStringLiteral("mode")).toString());
    // Only a brush mask draws from the context's bitmaps; a shape is drawn from its
    // parameters alone, so its blend allocates none of them.
    if (context.isBrushMode()) {
        context.setImageSize(src.size());
        context.setSourceImage(src);
        context.setBitmapImage(mask.value(QStringLiteral("bitmapImage")).value<QImage>());
    }

    // Without an image to write over, the mask is drawn into the result, whose
    // alpha the blend reads as the weights before it overwrites it; over a given
    // image the weights are kept in an 8-bit image of their own.
    QImage result = into ? QImage() : ImageUtil::newImage(src.size(), QImage::Format_ARGB32_Premultiplied);
    QImage weights = into ? ImageUtil::newImage(src.size(), QImage::Format_Alpha8) : QImage();
    if (into ? weights.isNull() : result.isNull())
        return QImage();
    // The mask is drawn over a transparent image, its alpha becoming the weights,
    // in row bands on all threads: each band paints the whole picture, cut to its
    // rows, on an image of its own over the same pixels, so that every pixel is
    // worked out from the same device position as by one painter over the whole
    // picture, and comes out the same (a band that moved the picture up by its first
    // row would compute a gradient's positions in another order of rounding). A
    // shape's brush is made once, here.
    const QRectF rect(0, 0, src.width(), src.height());
    QBrush shapeBrush;
    const bool brushMode = context.isBrushMode();
    const bool paints = brushMode
                            ? !context.bitmapImage().isNull()
                            : EditorMaskContext::createShapeBrush(
                                  mask.value(QStringLiteral("shapeParameters")).toMap(), rect.size(), shapeBrush);
    QImage &canvas = into ? weights : result;
    uchar *const bits = canvas.bits();
    const qsizetype bytesPerLine = canvas.bytesPerLine();
    const int width = canvas.width(), height = canvas.height();
    const QImage::Format format = canvas.format();
    CoParallel::inBands(height, threadCount(), [&](int first, int end) {
        std::memset(bits + first * bytesPerLine, 0, size_t((end - first) * bytesPerLine));
        if (!paints)
            return;
        QImage whole(bits, width, height, int(bytesPerLine), format);
        QPainter painter(&whole);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        painter.setClipRect(QRect(0, first, width, end - first));
        if (brushMode)
            context.drawBrush(&painter, rect.size(), rect, rect);
        else
            painter.fillRect(rect, shapeBrush);
    });

    FilterThreadWorkerReq req;
    req.name = QStringLiteral("MaskBlend");
    QVariantMap band{{QStringLiteral("inverted"), false}};
    if (!into) {
        req.setImages(src, result);
        band.insert(QStringLiteral("filterImagePtr"), bandAddress(&top));
        runThreadWorkerY(&req, band, true, progressStart, progressEnd);
        return result;
    }
    into->bits();
    req.setImages(src, *into);
    band.insert(QStringLiteral("filterImagePtr"), bandAddress(overFiltered ? into : &top));
    band.insert(QStringLiteral("maskImagePtr"), bandAddress(&weights));
    runThreadWorkerY(&req, band, true, progressStart, progressEnd);
    return isAborted() ? QImage() : *into;
}

LV_FILTER_WORKER(FilterMaskWorker);

namespace {

// Every tool property widget blends its apply through this worker.
[[maybe_unused]] const bool maskWorkerHooked = [] {
    EditorPropertyWidget::setMaskWorkerMaker([] { return new FilterMaskWorker; });
    return true;
}();

} // namespace
