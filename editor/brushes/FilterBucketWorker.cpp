/*
 * Checks and prepares the images of a paint bucket job, then has a kernel chosen by name do the
 * pixel loops. Packing and restoring return new images, or null once aborted, while an update
 * writes into an image the caller owns and hands that back even when it has nothing to do. An
 * update may first crop and soften its mask and paint the fill into a pattern. That pattern is the
 * only state kept between jobs, guarded by a mutex.
 */
#include "FilterBucketWorker.h"

#include "BrushMaskSoftening.h"
#include "CoBrush.h"
#include "FilterCutoutFloodfillWorker.h"
#include "FilterThreadWorkerReq.h"
#include "ImageUtil.h"

#include <QBrush>
#include <QMutexLocker>

// Only the paint bucket engine uses this worker: it is not entered in the registry.

namespace {

// The crop margin around an update: the largest soft-edge radius.
constexpr int kBucketCropMargin = 4;

} // namespace

QImage FilterBucketWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                        int progressEnd)
{
    const QString func = parameters.value(QStringLiteral("func")).toString();
    if (func == QLatin1String("maskCompress"))
        return _compress(image, progressStart, progressEnd);
    if (func == QLatin1String("maskRestore"))
        return _restore(image, parameters.value(QStringLiteral("size")).toSize(), progressStart, progressEnd);
    if (func == QLatin1String("update"))
        return _update(image, parameters, progressStart, progressEnd);
    return image.copy();
}

QImage FilterBucketWorker::_compress(const QImage &mask, int progressStart, int progressEnd)
{
    // Without a controller no kernel runs: no packed mask rather than one of
    // whatever its memory held.
    if (mask.isNull() || mask.format() != QImage::Format_Alpha8 || !controller())
        return QImage();
    // Rounded up to whole bytes: a row of 10 pixels takes 2 bytes.
    QImage packed = ImageUtil::newImage(QSize((mask.width() + 7) / 8, mask.height()), QImage::Format_Alpha8);
    if (packed.isNull())
        return QImage();
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("BucketCompress");
    req.setImages(mask, packed);
    runThreadWorkerY(&req, QVariantMap(), true, progressStart, progressEnd);
    // An aborted run may have left rows unwritten, so the half-made image is dropped.
    return isAborted() ? QImage() : packed;
}

QImage FilterBucketWorker::_restore(const QImage &packed, const QSize &size, int progressStart, int progressEnd)
{
    if (size.isEmpty())
        return QImage();
    QImage mask = ImageUtil::newImage(size, QImage::Format_Alpha8);
    if (mask.isNull())
        return QImage();
    // Two packed bytes cover 16 pixels, so a mask 17 wide is filled with 255 first. With no usable
    // packed mask at all the caller gets a mask of 255 throughout, not null.
    const bool usable = !packed.isNull() && packed.depth() == 8 && controller();
    // Pixels the packed mask does not cover stay 255; the kernel writes the rest.
    if (!usable || packed.width() * 8 < size.width() || packed.height() < size.height())
        mask.fill(255);
    if (!usable)
        return mask;
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("BucketRestore");
    req.setImages(packed, mask);
    runThreadWorkerY(&req, QVariantMap(), true, progressStart, progressEnd);
    return isAborted() ? QImage() : mask;
}

QImage FilterBucketWorker::_patternImage(const QString &brushText, const QSize &size)
{
    // The size is part of the key because the fill is laid out for it: the same brush on another
    // size must be painted again.
    const QString key = brushText + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x')
                        + QString::number(size.height());
    {
        // Held for the lookup and again for the store, but not while painting. Two threads that
        // miss together both paint, and the later one's pattern is kept.
        QMutexLocker lock(&mPatternMutex);
        if (key == mPatternKey)
            return mPattern;
    }
    CoBrush fill;
    fill.restore(brushText);
    QBrush brush = fill.qBrush(QSizeF(size), QSizeF(-1, -1));
    // Moves the brush origin to the middle of the image, after the brush's own transform. The
    // halves are whole numbers: 101 x 50 shifts by (50, 25).
    brush.setTransform(brush.transform() * QTransform::fromTranslate(size.width() / 2, size.height() / 2));
    // A fill that repeats by whole pixels needs only one period: the kernel reads
    // the pattern at (x mod its width, y mod its height).
    const QImage canvas = ImageUtil::fillCanvas(brush, size);
    if (canvas.isNull())
        return QImage();
    QMutexLocker lock(&mPatternMutex);
    mPatternKey = key;
    mPattern = canvas;
    return canvas;
}

QImage FilterBucketWorker::_update(const QImage &source, const QVariantMap &parameters, int progressStart,
                                   int progressEnd)
{
    // The map carries a bare pointer, so the caller must keep the image alive until the job ends.
    auto *result = static_cast<QImage *>(parameters.value(QStringLiteral("resultImage")).value<void *>());
    if (!result)
        return QImage();
    // Source and result are handled as 32-bit images of one size; otherwise the result goes back
    // untouched.
    if (source.isNull() || source.depth() != 32 || result->size() != source.size() || result->depth() != 32)
        return *result;
    QImage mask = parameters.value(QStringLiteral("mask")).value<QImage>();
    // A mask that is not one byte per pixel of the source would be read past.
    if (mask.format() != QImage::Format_Alpha8 || mask.size() != source.size())
        return *result;
    const QString brushText = parameters.value(QStringLiteral("brush")).toString();
    const bool transparent = parameters.value(QStringLiteral("transparent")).toBool();
    CoBrush fill;
    fill.restore(brushText);
    QImage pattern;
    // Erasing and plain colours need no pattern, so the image stays null for them.
    if (!transparent && fill.type() != CoBrush::Color)
        pattern = _patternImage(brushText, mask.size());

    const int R = mask.width() - 1;
    const int B = mask.height() - 1;
    const QRect rect = parameters.value(QStringLiteral("updateRect")).toRect();
    int x1 = 0, x2 = R, y1 = 0, y2 = B, xOffset = 0, yOffset = 0;
    // The bounds are inclusive. A rect at (10, 20) of 30 x 40 gives x 10 .. 40 and y 20 .. 60, cut
    // to the mask. Taking the smaller edge and the absolute size copes with a rect of negative
    // width or height.
    if (!rect.isNull()) {
        const int left = qMin(rect.left(), rect.right());
        const int top = qMin(rect.top(), rect.bottom());
        x1 = qMax(left, 0);
        x2 = qMin(R, left + qAbs(rect.width()));
        y1 = qMax(top, 0);
        y2 = qMin(B, top + qAbs(rect.height()));
        // The margin gives the softening real neighbours at the update's edge. For x 10 .. 40 the
        // crop spans 6 .. 44.
        const QRect crop(QPoint(qMax(x1 - kBucketCropMargin, 0), qMax(y1 - kBucketCropMargin, 0)),
                         QPoint(qMin(R, x2 + kBucketCropMargin), qMin(B, y2 + kBucketCropMargin)));
        if (!crop.intersects(source.rect()))
            return *result;
        mask = mask.copy(crop);
        // Where the update starts inside the cropped mask: 4 in that example, but 2 when x1 is 2,
        // since the crop stops at column 0.
        xOffset = x1 - crop.left();
        yOffset = y1 - crop.top();
    }
    int start = progressStart;
    if (parameters.value(QStringLiteral("blurMask")).toBool()) {
        // Softening takes the first 70 percent of the progress range: up to 70 of 0 .. 100, with
        // the kernel reporting from there on.
        const int end = int(progressStart + 0.7 * (progressEnd - progressStart));
        // The radius comes from the whole source, not the crop, so that a small update is softened
        // just like a full one. It is at most 4, which the crop margin has to match.
        mask = BrushMaskSoftening::soften(*this, mask, FilterCutoutFloodfillWorker::maskBlurRadius(source.size()),
                                          FilterCutoutFloodfillWorker::maskBlurLut(), start, end);
        start = end;
        if (mask.isNull())
            return *result;
    }
    // Needs at least one row; y 20 .. 60 makes a count of 41.
    if (y2 >= y1) {
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("BucketUpdate");
        req.setImages(source, *result);
        // The pattern travels as the address of a local variable, so it must stay in scope until
        // this call returns.
        runThreadWorkerN(&req,
                         {{QStringLiteral("pattern"), bandAddress(&pattern)},
                          {QStringLiteral("transparent"), transparent},
                          {QStringLiteral("brush"), brushText},
                          {QStringLiteral("blend"), parameters.value(QStringLiteral("blend")).toInt()},
                          {QStringLiteral("mask"), mask},
                          {QStringLiteral("xOffset"), xOffset},
                          {QStringLiteral("yOffset"), yOffset},
                          {QStringLiteral("x1"), x1},
                          {QStringLiteral("x2"), x2},
                          {QStringLiteral("y1"), y1},
                          {QStringLiteral("y2"), y2}},
                         y2 - y1 + 1, start, progressEnd);
    }
    return *result;
}
