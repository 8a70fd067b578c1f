#pragma once

#include "FilterWorker.h"

#include <QMutex>
#include <QSize>

#include <memory>
#include <vector>

struct StipplePoint;

// The photo redrawn as round dots on white: a picture of at most 1024 pixels on
// its long side is stippled (the dots placed with a density that follows its
// darkness, then relaxed step by step through the "Stipple" kernel on every filter
// thread), and the dots are painted at the photo's size. The relaxed dots are kept
// between runs, so a change of dot size, colour or radius mode only repaints;
// clearHandle drops them (for a new detail level or overlap rule).
//
// Parameters: "detail" 0 low, 1 mid, 2 high; "useoverlap"; for the drawing
// "radius" 1 to 100 (50 draws each dot at its own radius), "usecolor" (each dot in
// the picture's colour at its centre, else black) and "fixedradius" (every dot of
// one size).
//
// The kept dots are shared between the controller thread and the GUI thread:
// clearHandle may come while a run uses them; the run keeps what it holds, and the
// clearing takes effect for the next run.
class FilterStippleWorker : public FilterWorker
{
public:
    FilterStippleWorker();
    ~FilterStippleWorker() override;

    // A new opaque premultiplied image of the source's size; null when the run was
    // cancelled or the dots could not be placed.
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;

    // Drops the kept dots and picture; a run in progress keeps its own.
    void clearHandle();
    // The kept dots belong to the picture that changed or closed: clearHandle().
    void reset(const QVariant &value) override;

    // The kept picture, else the source scaled to stippleSize, reporting 0 .. 10.
    QImage scaleImage(const QImage &source, const QVariantMap &parameters, int progressStart, int progressEnd);
    // Paints the stipples of handle over result, filled white first; the stipples
    // live in a picture of scaledWidth x scaledHeight.
    virtual void drawStipple(void *handle, QImage &result, const QVariantMap &parameters, int scaledWidth,
                             int scaledHeight, int progressStart, int progressEnd);

    // The stipples of the last run.
    unsigned int stippleCount() const { return mStippleCount; }
    bool hasKeptDots() const;
    // The kept dots (empty without any).
    std::vector<StipplePoint> keptStipples() const;

    // The size a source of that size is stippled at.
    static QSize stippleSize(const QSize &source);
    // The stipples asked for at a detail level on a picture of that size: a
    // multiple of 1000, at least 1000; 0 for a level without a density.
    static unsigned int stippleCountFor(int detail, const QSize &picture);
    // The factor by which the "radius" slider value scales the dots.
    static float dotScale(int radius);

private:
    struct Kept;

    std::shared_ptr<Kept> takeKept() const;

    mutable QMutex mMutex;
    std::shared_ptr<Kept> mKept;
    quint64 mGeneration = 0;
    unsigned int mStippleCount = 0;
};
