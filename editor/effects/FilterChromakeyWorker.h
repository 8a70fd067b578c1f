#pragma once

#include "FilterWorker.h"
#include "ImageUtil.h"

#include <QMutex>

// Makes one colour range of the photo transparent (kernels "ChromakeyDistance",
// "Chromakey", "ChromakeyBW"): "type" 1..4 keys by the CIE76, CIE94, CIEDE2000 or
// CMC distance from the key colour "color" with "tolerance" and "feathering";
// type 0 keys by the hue range "hr0".."hr3", or by brightness for a dark or greyish
// key colour. With "makeMaskBitmapImage" and the panel's EditorMaskSource under
// "_maskSourcePtr", the run also marks the changed pixels in its bitmap.
//
// The L*a*b* table of the source (three floats per pixel, kernel "Rgb2LAB") is kept
// for the picture it was made from, so that a change of tolerance, feathering or
// distance type only reruns the keying; reset() drops it.
class FilterChromakeyWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    // Drops the kept table, whatever the argument; safe while a run is under way.
    void reset(const QVariant &value) override;
    FilterParamSpec parameterSpec() const override;

    // Whether the type-0 run of this key colour keys by brightness ("ChromakeyBW"):
    // a dark (HSV value below 51) or greyish (saturation at most 50) key.
    static bool keysByBrightness(QRgb color);

private:
    QMutex mCacheMutex;
    ImageUtil::ImageCache mCache;
};
