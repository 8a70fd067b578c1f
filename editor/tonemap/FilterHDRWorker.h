#pragma once

#include "FilterWorker.h"
#include "ImageUtil.h"
#include "ProgressUtil.h"

#include <QList>
#include <QMutex>
#include <QStringList>

class FilterTonemapWorker;

// The HDR filter: up to five stages, each on the result of the one before:
// - "hist" (no "type" or 0): local histogram equalisation by the worker
//   registered as "FilterHistogramEqualizationWorker" ("amount", "radius",
//   "saturation"), or "hdr" (any other "type"): the single-image HDR look
//   (processHdrImage);
// - "vibrance" (after "hdr" only, "vibrance" above 0): the Drago operator at its
//   table defaults, "skintones" from the action, blended in by "vibrance" percent;
// - "tonemap" (a nested "tonemap" map naming a built operator of the offered
//   list): that operator with the map's settings, bounded by its table;
// - "brightness" (not 0): a screen (brighter) or multiply (darker) curve of the
//   colours through the "Lut" kernel, never cached.
//
// Stage results are cached: "hist" and "hdr" in slot 0 under their parameters and
// the source's identity (QImage::cacheKey), "vibrance" in slot 1 and "tonemap" in
// slot 2 under theirs and their input's identity, so a stage is reused only for
// the very picture it was made from. Storing a slot drops the later ones. A
// cancelled stage stores nothing and the run returns a copy of the input; a
// sub-worker that fails (a null image without a cancellation) fails the run with
// a null image. reset may be called from another thread while a run is in flight.
//
// Twelve preset levels in three groups of radius 100, 30 and 10, each of amounts
// 100, 80, 50 and 30; a preset and the batch combo give "amount" and "radius"
// without "type", so they run the "hist" stage.
class FilterHDRWorker : public FilterWorker
{
public:
    FilterHDRWorker();
    ~FilterHDRWorker() override;

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    // The "hdr" stage alone: the look with pass power "amount" x 60 / 100, blur
    // "radius" x min(width, height) / 1024 and "saturation" towards the colours
    // before it; a copy of the image, partly processed when cancelled.
    QImage processHdrImage(const QImage &image, const QVariantMap &parameters, int progressStart, int progressEnd);
    // Empties the cache and the sub-workers' caches; the value is ignored.
    void reset(const QVariant &value) override;
    // "amount" of the selected level and "radius" of its group.
    ActionProperty presetActionProperty() const override;
    QList<FilterBatchParameter *> createBatchParameterList() const override;
    ActionProperty actionPropertyFromBatchParameter(const QList<FilterBatchParameter *> &parameters) const override;
    FilterParamSpec parameterSpec() const override;

    // The stages every run divides its range among, in order, with their weights.
    static const QList<ProgressUtil::ProgressData> &stageList();
    // The stages the latest run computed (not taken from the cache), in order.
    QStringList lastStages() const;

    FilterWorker *histogramWorker() const { return mHistogramWorker; }
    FilterTonemapWorker *vibranceWorker() const { return mVibranceWorker; }
    FilterTonemapWorker *tonemapWorker() const { return mTonemapWorker; }

private:
    // A copy of stage from its result of these parameters and input, null on a miss.
    QImage _cached(const QString &stage, const QVariantMap &key, const QSize &size) const;
    void _store(const QString &stage, int slot, const QVariantMap &key, const QImage &result);
    // The colours of image through the brightness curve, in a new image.
    QImage _brightness(const QImage &image, int brightness, const QPair<double, double> &range);

    // Null when no equalization worker is registered.
    FilterWorker *mHistogramWorker = nullptr;
    FilterTonemapWorker *mVibranceWorker = nullptr;
    FilterTonemapWorker *mTonemapWorker = nullptr;
    mutable QMutex mMutex;
    ImageUtil::ImageCache mCache;
    QStringList mLastStages;
};
