#pragma once

#include "FilterWorker.h"

#include <QVariantList>

// Keeps the saturation of chosen hues and changes it elsewhere: every pixel whose
// hue lies within "tolerance" degrees of a colour of "colorList" takes the
// foreground change "saturationIn", every other pixel the background change
// "saturationOut", blended linearly over the outer half of the window (kernel
// "ColorEmphasis"). With "saturationInAll" every coloured pixel takes the foreground
// change. With "makeMaskSourceImage" or "makeMaskBitmapImage" and the panel's
// EditorMaskSource under "_maskSourcePtr", the run also fills the mask source (the
// picture at the background change) and the bitmap of the chosen hues.
class FilterColorEmphasisWorker : public FilterWorker
{
public:
    // The most colours of a list that are used; the rest are ignored.
    static constexpr int kMaxColors = 360;

    // Fills table[0..359] with the saturation change of each whole degree of hue for
    // the colours (ARGB, alpha ignored), tolerance T (0..180) and the changes sIn and
    // sOut (-1..1). Answers how many colours were counted (greys are not).
    static int saturationTable(const QVariantList &colors, int tolerance, double saturationIn,
                               double saturationOut, double *table);

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;
};
