/*
 * Checks the format and radius of a brush mask, builds the tone table and leaves the blur itself
 * to BrushMaskSoftening. Nothing is kept between runs, as the table is made anew for each mask.
 */
#include "FilterBrushBlurWorker.h"

#include "BrushMaskSoftening.h"
#include "FilterWorkerRegistry.h"

#include <QEasingCurve>

LV_FILTER_WORKER(FilterBrushBlurWorker);

std::array<uchar, 256> FilterBrushBlurWorker::toneTable()
{
    const QEasingCurve curve(QEasingCurve::InOutCubic);
    std::array<uchar, 256> table{};
    // The curve pushes values away from the middle: entry 64 becomes 16 and entry 191 becomes 239,
    // while 0 and 255 stay put.
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = uchar(qBound(0, qRound(255.0 * curve.valueForProgress(i / 255.0)), 255));
    return table;
}

QImage FilterBrushBlurWorker::prepareSourceImage(const QImage &image)
{
    return image;
}

QImage FilterBrushBlurWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                           int progressEnd)
{
    if (image.format() != QImage::Format_Alpha8)
        return image.copy();
    // A missing radius reads as 0, and the negated test below also sends negative values and NaN
    // down the zero-radius path.
    const double radius = parameters.value(QStringLiteral("radius")).toDouble();
    const std::array<uchar, 256> table = toneTable();
    // A radius of 0 (or none) still goes through the kernel, which then copies.
    if (!(radius > 0.0))
        return BrushMaskSoftening::softenWhole(*this, image, 0.0, table.data(), progressStart, progressEnd);
    return BrushMaskSoftening::soften(*this, image, radius, table.data(), progressStart, progressEnd);
}
