#pragma once

#include "ColorUtil.h"
#include "FilterWorker.h"
#include "ImageUtil.h"

#include <QPoint>

// Lowers, in an 8-bit mask (Alpha8, 255 keeps the pixel, 0 takes it), the pixels
// whose CIE L*a*b* difference from "color" lies within "tolerance": with
// "contiguous" only the four-connected region around "point" (a scan-line fill
// over an explicit stack; mask bytes 0 bound it), else every such pixel. "type"
// picks the difference (2 CIE94, 3 CIEDE2000, 4 CMC, any other CIE76);
// "feathering" (percent) turns the tolerance's edge into a ramp. "maskBlurPtr"
// (a QImage*) receives, when given, the new mask softened by "BlurAlpha8".
//
// The source's L*a*b* table is kept between runs on sources of the same size until
// reset(); the caller resets when it binds another picture.
//
// Outside input is bounded: a "mask" that is missing or not an Alpha8 image of the
// source's size reads as all 255, and a "point" off the source fills nothing.
class FilterCutoutFloodfillWorker : public FilterWorker
{
public:
    FilterCutoutFloodfillWorker() = default;
    ~FilterCutoutFloodfillWorker() override;

    QImage processImage(const QImage &source, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    // Drops the kept L*a*b* table, whatever the argument.
    void reset(const QVariant &value) override;

    // The contiguous fill of the last run's source as a serial scan-line fill, each
    // pixel tested against the fill colour as the fill reaches it; needs
    // initStack(width, height) first. processImage gives the same result: a
    // region of a small part of the picture without a ramp from the seed outwards,
    // span by span; any other from bands of rows side by side: the runs of pixels
    // in tolerance of each band, joined where they touch, and the region as the
    // runs joined to the seed's.
    QImage floodFillScanlineStack(const QImage &source, const QVariantMap &parameters);

    // The seed stack: width x height + 1 entries (every pixel once, and the seed), a
    // seed (a, b) stored as a x height + b.
    int *initStack(int width, int height);
    bool push(int a, int b);
    bool pop(int &a, int &b);
    void emptyStack() { mStackTop = 0; }
    void releaseStack();
    int stackCapacity() const { return mStackCapacity; }

    // The blur radius of a mask's soft copy: 1 up to 500 pixels on the short side,
    // 2 up to 750, 3 up to 1000, else 4.
    static int maskBlurRadius(const QSize &size);
    // 256 bytes, entry i = 0 below 128, else 2i - 255: applied after the blur it
    // keeps the outside at 0 and gives the inside a ramp about a radius wide.
    static const uchar *maskBlurLut();

    // The thresholds of a tolerance T and feathering F: f = 0.33 T, g = F x 0.2 f /
    // 100; in tolerance below upper = f + g, fully taken at or below lower = f - g.
    struct Thresholds
    {
        double upper = 0, lower = 0, band = 0;
        Thresholds(int tolerance, int feathering);
        // The kept share of a pixel in tolerance at difference d, 0..255.
        int keep(double d) const { return d <= lower ? 0 : int((d - lower) / band * 255); }
    };

private:
    // The contiguous fill of processImage: input with the region of seed lowered;
    // null when its memory cannot be had.
    QImage _fillContiguous(const QImage &source, const QImage &input, const QPoint &seed, const Thresholds &limits);
    bool _labTable(const QImage &source, bool noThread, int progressStart, int progressEnd);

    int *mStack = nullptr;
    QImage mStackImage; // the entries of mStack
    int mStackTop = 0;
    int mStackCapacity = 0;
    int mStackWidth = 0;
    int mStackHeight = 0;
    const float *mLabTable = nullptr;
    float mFillColour[3] = {0, 0, 0};
    ColorUtil::LabDistance mFillDistance = nullptr;
    ImageUtil::ImageCache mCache;
    QImage mLab; // the table mLabTable points into
};
