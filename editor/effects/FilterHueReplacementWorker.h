#pragma once

#include "FilterWorker.h"

// Turns the hues near the key colour "color" so that its hue becomes "hue", the
// others of the range ("tolerance" + 30 degrees) moving with it, with "saturation"
// and "lightness" changed (percent); the change fades toward the edge of the
// range. A dark key (HSV value at most 50) works by brightness and gives the new
// hue's mid-tone ("HueReplacementBlack"); a greyish key (saturation at most 50)
// colours the greys of similar brightness ("HueReplacementSat"). With
// "makeMaskBitmapImage" and the panel's EditorMaskSource under "_maskSourcePtr",
// the run also marks the changed pixels in its bitmap.
class FilterHueReplacementWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;

    // The kernel that keys the colour: "HueReplacementBlack", "HueReplacementSat"
    // or "HueReplacement".
    static QString kernelOf(QRgb color);
};
