/*
 * Brings the soft mask up to date after a stroke by blurring a cut-out piece of the sharp mask and
 * pasting its middle over the old pixels. The result leaves through the caller's pointer, not the
 * return value.
 */
#include "FilterCutoutBrushWorker.h"

#include "BrushMaskSoftening.h"
#include "FilterCutoutFloodfillWorker.h"
#include "FilterWorkerRegistry.h"

#include <QPainter>

LV_FILTER_WORKER(FilterCutoutBrushWorker);

QImage FilterCutoutBrushWorker::prepareSourceImage(const QImage &image)
{
    return image;
}

QImage FilterCutoutBrushWorker::processImage(const QImage &mask, const QVariantMap &parameters, int progressStart,
                                             int progressEnd)
{
    if (mask.isNull() || mask.format() != QImage::Format_Alpha8)
        return QImage();
    auto *soft = static_cast<QImage *>(parameters.value(QStringLiteral("blurImage")).value<void *>());
    const int e = FilterCutoutFloodfillWorker::maskBlurRadius(mask.size());
    const QRect stroke = parameters.value(QStringLiteral("maskRect")).toRect();
    // In an 800 x 600 mask e is 2, so a stroke over columns 100 .. 119 reads 96 .. 123 and
    // rewrites 98 .. 121.
    const QRect outer = stroke.adjusted(-2 * e, -2 * e, 2 * e, 2 * e) & mask.rect();
    const QRect inner = stroke.adjusted(-e, -e, e, e) & mask.rect();
    if (outer.isEmpty() || inner.isEmpty() || !soft || soft->size() != mask.size()
        || soft->format() != QImage::Format_Alpha8)
        return QImage();
    const QImage blurred = BrushMaskSoftening::soften(*this, mask.copy(outer), e,
                                                      FilterCutoutFloodfillWorker::maskBlurLut(), progressStart,
                                                      progressEnd);
    if (blurred.isNull())
        return QImage();
    QPainter painter(soft);
    // Source mode replaces the old values. Blending over them would keep the soft mask from
    // getting lower where the stroke cleared it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(inner.topLeft(), blurred, QRect(inner.topLeft() - outer.topLeft(), inner.size()));
    return QImage();
}
