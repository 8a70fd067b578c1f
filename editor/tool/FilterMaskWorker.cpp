#include "FilterMaskWorker.h"

#include "CoParallel.h"
#include "EditorMaskContext.h"
#include "EditorPropertyWidget.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

#include <QPainter>

#include <cstring>
#include <vector>

namespace {

// Rows of the mask each thread draws at a time into a 32-bit buffer of its own
// when the weights go into an 8-bit image.
constexpr int kMaskChunkRows = 32;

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

    // Without an image to write over, the mask is drawn into the result, whose
    // alpha the blend reads as the weights before it overwrites it; over a given
    // image the weights are kept in an 8-bit image of their own.
    QImage result = into ? QImage() : ImageUtil::newImage(src.size(), QImage::Format_ARGB32_Premultiplied);
    QImage weights = into ? ImageUtil::newImage(src.size(), QImage::Format_Alpha8) : QImage();
    if (into ? weights.isNull() : result.isNull())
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
    // Rows firstRow .. firstRow + rows - 1 of the mask into the 32-bit rows at bits.
    const auto drawRows = [&](uchar *bits, int firstRow, int rows) {
        std::memset(bits, 0, size_t(rows * bytesPerLine));
        if (!paints)
            return;
        QImage band(bits, width, rows, int(bytesPerLine), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&band);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        painter.translate(0, -firstRow);
        if (brushMode)
            context.drawBrush(&painter, rect.size(), rect, rect);
        else
            painter.fillRect(rect, shapeBrush);
    };

    FilterThreadWorkerReq req;
    req.name = QStringLiteral("MaskBlend");
    QVariantMap band{{QStringLiteral("inverted"), false}};
    if (!into) {
        uchar *bits = result.bits();
        CoParallel::inBands(result.height(), threadCount(),
                            [&](int first, int end) { drawRows(bits + first * bytesPerLine, first, end - first); });
        req.setImages(src, result);
        band.insert(QStringLiteral("filterImagePtr"), bandAddress(&top));
        runThreadWorkerY(&req, band, true, progressStart, progressEnd);
        return result;
    }

    // Each thread draws its band a few rows at a time and keeps their alpha.
    uchar *weightBits = weights.bits();
    const qsizetype weightsPerLine = weights.bytesPerLine();
    CoParallel::inBands(weights.height(), threadCount(), [&](int first, int end) {
        std::vector<uint32_t> chunk(size_t(width) * size_t(qMin(kMaskChunkRows, end - first)));
        for (int y = first; y < end; y += kMaskChunkRows) {
            const int rows = qMin(kMaskChunkRows, end - y);
            drawRows(reinterpret_cast<uchar *>(chunk.data()), y, rows);
            for (int r = 0; r < rows; ++r) {
                const uint32_t *pixels = chunk.data() + qsizetype(r) * width;
                uchar *alpha = weightBits + (y + r) * weightsPerLine;
                for (int x = 0; x < width; ++x)
                    alpha[x] = uchar(pixels[x] >> 24);
            }
        }
    });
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
