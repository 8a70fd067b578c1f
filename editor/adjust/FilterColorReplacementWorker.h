#pragma once

#include "FilterWorker.h"
#include "ImageUtil.h"

#include <QMutex>

// Recolours everything that looks like one picked colour "color": each pixel whose
// CIE L*a*b* distance from it is below "tolerance" + 30 has its hue turned by
// "hue" less the picked hue and its "saturation" and "lightness" changed (percent),
// blended with the pixel by a weight that falls with the distance (kernel
// "ColorReplacement"). With "makeMaskBitmapImage" and the panel's EditorMaskSource
// under "_maskSourcePtr", the run also marks the changed pixels in its bitmap.
//
// The L*a*b* table of the source (three floats per pixel, kernel "Rgb2LAB") is
// kept for the source it was made from, so that later runs on the same picture
// start at the replacement; reset() drops it.
class FilterColorReplacementWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    // Drops the kept table, whatever the argument; safe while a run is under way.
    void reset(const QVariant &value) override;
    FilterParamSpec parameterSpec() const override;

    // A new L*a*b* table of source (three floats per pixel in rows three times as
    // many, as kernel "Rgb2LAB" writes it) filled on worker's filter threads over
    // progressStart .. progressEnd; null when its memory cannot be had.
    static QImage makeLabTable(FilterWorker &worker, const QImage &source, int progressStart, int progressEnd);

private:
    QMutex mCacheMutex;
    ImageUtil::ImageCache mCache;
};
