#pragma once

#include "FilterWorker.h"

#include <QMutex>

// The paint bucket's pixel work, chosen by "func":
// - "maskCompress": the 8-bit fill mask packed to one bit a pixel (ceil(W / 8) x H
//   Alpha8 bytes, the leftmost pixel in the most significant bit, 1 where the mask
//   is not 0), kernel "BucketCompress";
// - "maskRestore": a packed mask back to an 8-bit mask of "size" (255 for a set
//   bit), kernel "BucketRestore";
// - "update": the fill "brush" (CoBrush text) in blend mode "blend", or erasure with
//   "transparent", laid through "mask" (Alpha8, the source's size) from the source
//   into the image behind "resultImage" (a QImage*), in place, over "updateRect"
//   and one column and row beyond it (the null rectangle: all of it); "blurMask"
//   softens the mask's edge first. Returns the result image (shared, so that
//   dropping it costs nothing).
// Any other "func" returns a copy of the image.
class FilterBucketWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;

private:
    QImage _compress(const QImage &mask, int progressStart, int progressEnd);
    QImage _restore(const QImage &packed, const QSize &size, int progressStart, int progressEnd);
    QImage _update(const QImage &source, const QVariantMap &parameters, int progressStart, int progressEnd);
    // The fill painted over an image of size (one period of it when the fill
    // repeats by whole pixels), kept for the next update of the same fill.
    QImage _patternImage(const QString &brushText, const QSize &size);

    QMutex mPatternMutex;
    QString mPatternKey;
    QImage mPattern;
};
