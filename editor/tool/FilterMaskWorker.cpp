#include "FilterMaskWorker.h"

#include "CoParallel.h"
#include "EditorMaskContext.h"
#include "EditorPropertyWidget.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

#include <QPainter>

#include <cstring>

namespace {

// Rows of the mask drawn at a time when the blend is written over an image the
// caller gives: one buffer of this height instead of a full-size image.
constexpr int kMaskStripRows = 512;

} // namespace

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

    QImage result = into ? QImage() : ImageUtil::newImage(src.size(), QImage::Format_ARGB32_Premultiplied);
    QImage strip = into ? ImageUtil::newImage(QSize(src.width(), qMin(src.height(), kMaskStripRows)),
                                                     QImage::Format_ARGB32_Premultiplied)
                        : QImage();
    if (into ? strip.isNull() : result.isNull())
        return QImage();
    // The mask is drawn over a transparent image, its alpha becoming the weights.
    // It is drawn in row bands on all threads: each band paints the same picture
    // shifted by its first row, so the pixels are those of one painter over the
    // whole image. A shape's brush is made once, here.
    const QRectF rect(0, 0, src.width(), src.height());
    QBrush shapeBrush;
    const bool brushMode = context.isBrushMode();
    const bool paints = brushMode
                            ? !context.bitmapImage().isNull()
                            : EditorMaskContext::createShapeBrush(
                                  mask.value(QStringLiteral("shapeParameters")).toMap(), rect.size(), shapeBrush);
    const int width = src.width();
    const qsizetype bytesPerLine = qsizetype(width) * 4;
    // Rows firstRow .. firstRow + rows - 1 of the mask into the rows of bits.
    const auto drawRows = [&](uchar *bits, int firstRow, int rows) {
        CoParallel::inBands(rows, threadCount(), [&](int first, int end) {
            std::memset(bits + first * bytesPerLine, 0, size_t((end - first) * bytesPerLine));
            if (!paints)
                return;
            QImage band(bits + first * bytesPerLine, width, end - first, int(bytesPerLine),
                        QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&band);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                                   | QPainter::SmoothPixmapTransform);
            painter.translate(0, -(firstRow + first));
            if (brushMode)
                context.drawBrush(&painter, rect.size(), rect, rect);
            else
                painter.fillRect(rect, shapeBrush);
        });
    };

    if (!into) {
        // The weights are the result's own alpha, overwritten by the blend.
        drawRows(result.bits(), 0, result.height());
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("MaskBlend");
        req.setImages(src, result);
        const QVariantMap band{
            {QStringLiteral("inverted"), false},
            {QStringLiteral("filterImagePtr"), bandAddress(&top)},
        };
        runThreadWorkerY(&req, band, true, progressStart, progressEnd);
        return result;
    }

    // Strip by strip: the mask's rows into the strip buffer, then the blend of
    // those rows into the result through their weights.
    uchar *out = into->bits();
    const QImage &filteredPixels = overFiltered ? *into : top;
    const int height = src.height();
    const int strips = (height + strip.height() - 1) / strip.height();
    const double span = progressEnd - progressStart;
    for (int k = 0; k < strips; ++k) {
        const int first = k * strip.height();
        const int rows = qMin(height - first, strip.height());
        drawRows(strip.bits(), first, rows);
        const QImage sourceRows(src.constScanLine(first), width, rows, int(bytesPerLine), src.format());
        const QImage filteredRows(filteredPixels.constBits() + first * bytesPerLine, width, rows, int(bytesPerLine),
                                  QImage::Format_ARGB32_Premultiplied);
        const QImage weights(strip.constBits(), width, rows, int(bytesPerLine), QImage::Format_ARGB32_Premultiplied);
        QImage resultRows(out + first * bytesPerLine, width, rows, int(bytesPerLine),
                          QImage::Format_ARGB32_Premultiplied);
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("MaskBlend");
        req.setImages(sourceRows, resultRows);
        const QVariantMap band{
            {QStringLiteral("inverted"), false},
            {QStringLiteral("filterImagePtr"), bandAddress(&filteredRows)},
            {QStringLiteral("maskImagePtr"), bandAddress(&weights)},
        };
        runThreadWorkerY(&req, band, true, int(progressStart + span * k / strips),
                         int(progressStart + span * (k + 1) / strips));
        if (isAborted())
            return QImage();
    }
    return *into;
}

LV_FILTER_WORKER(FilterMaskWorker);

namespace {

// Every tool property widget blends its apply through this worker.
[[maybe_unused]] const bool maskWorkerHooked = [] {
    EditorPropertyWidget::setMaskWorkerMaker([] { return new FilterMaskWorker; });
    return true;
}();

} // namespace
