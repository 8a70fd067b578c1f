#pragma once

#include "FilterWorker.h"
#include "ImageUtil.h"
#include "ProgressUtil.h"

#include <QList>
#include <QMutex>
#include <QStringList>

// Tone maps a photo with the operator named by "type" and blends the result with
// the photo by "amount" (percent, 100 when absent). A global operator (one the
// engine runs on the identity lookup image) maps the 512 x 512 identity Hald
// image, whose result becomes a 64-level 3-D table applied to every pixel of the
// photo; its statistics, where it takes any, are measured on the full photo
// first. A local operator runs on the photo itself.
//
// The pure tone-mapped image is cached under the parameters without "amount",
// the photo's size and the photo's identity (QImage::cacheKey), so a change of
// the amount alone only runs the blend again. An id that is not a tone-mapping
// operator, or one whose operator is not built, gives a copy of the photo and
// caches nothing. reset may be called from another thread while a run is in
// flight: the cache is only touched under its mutex.
class FilterTonemapWorker : public FilterWorker
{
public:
    FilterTonemapWorker();
    ~FilterTonemapWorker() override;

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    // Empties the cache; the value is ignored.
    void reset(const QVariant &value) override;
    // Every key of every operator's table, each over the widest of its ranges
    // (an operator's own narrower range is applied again when it runs), "amount"
    // 0 .. 100, "type" a text of at most 16 characters.
    FilterParamSpec parameterSpec() const override;

    // The stages every run divides its range among, in order: "prepare" (the
    // photo's statistics), "tonemap" (the operator), "lut3d" (the table applied
    // to the photo) and "amount" (the blend).
    static const QList<ProgressUtil::ProgressData> &stageList();
    // The stage names the latest run divided its range among (empty for an id
    // that runs nothing).
    QStringList lastStages() const;

private:
    mutable QMutex mMutex;
    ImageUtil::ImageCache mCache;
    QStringList mLastStages;
};
