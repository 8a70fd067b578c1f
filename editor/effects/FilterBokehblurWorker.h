#pragma once

#include "FilterWorker.h"

#include <QMutex>

// The bokeh blur: the photo convolved with an aperture mask (pentagon, octagon,
// circle, star, heart, or the hard-edged analytic pentagon "normal") in the
// frequency domain, tile by tile, through the "BokehBlur" kernel. Highlights may
// first be widened by "DilateFloat" ("dilate"), and isolated ones boosted
// ("bloom"). Photos whose shorter side is above 960 pixels are blurred on a copy
// of that shorter side ("usescale") and enlarged back, so that the radius is in
// pixels of that copy.
class FilterBokehblurWorker : public FilterWorker
{
public:
    // The shorter side of the working copy.
    static constexpr int kWorkingSide = 960;

    // What one run derives from its working size and parameters.
    struct Layout
    {
        int radius = 0;
        int type = 1; // the mask type of FilterBokehblurEngine::makeMask
        float bloom = 0;
        float threshold = 0;
        int tileWidth = 0;
        int tileHeight = 0;
        int xcount = 0;
        int ycount = 0;
        int dilation = 0;      // E; 0: no dilation
        float kernelSize = 0;  // "DilateFloat"'s window for E
        QSize working;
    };

    FilterBokehblurWorker();

    QImage processImage(const QImage &source, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    ActionProperty presetActionProperty() const override;
    // "radius" 1..127 keeps the tile step positive and the mask's sum above 0.
    FilterParamSpec parameterSpec() const override;

    // The reduced working copy of source (shorter side 960); a copy when the size
    // stays; null when memory or the scale tables cannot be had.
    QImage scaleImage(const QImage &source, const QVariantMap &parameters, int progressStart, int progressEnd);

    // The working size of a source size; usescale off keeps it.
    static QSize workingSize(const QSize &source, bool usescale);
    static Layout layoutFor(const QSize &working, const QVariantMap &parameters);
    // The mask type of a "bokehtype" text.
    static int maskType(const QString &bokehtype);
    // The layout of the last run that made its mask.
    Layout lastLayout() const;

private:
    QImage _resized(const QImage &from, const QSize &size, int progressStart, int progressEnd);

    mutable QMutex mLayoutMutex;
    Layout mLastLayout;
};
