#pragma once

#include "FilterWorker.h"
#include "ImageUtil.h"

#include <QMutex>

#include <memory>

// The dehaze tool's worker: the dark-channel method in two cached stages on the
// kernels "DehazeDarkest", "DehazeNogpu" and "Dehaze".
//
// "pre" (keyed by "inverse", "smooth", "cutoff" and the source image) is the dark
// channel smoothed by 3 x 3 and scaled by "cutoff" percent (0 or absent: 100), kept
// as the bytes of an Alpha8 image, with the airlight, its largest byte. "dehaze"
// (keyed by the airlight, "amount", "tolerance" and the source image) divides the
// haze out of the photo, "amount" 0 .. 100 strong, the transmission held above
// "tolerance" percent (0 or absent: 40). A stage is stored only when all its
// kernels ran, so a cancelled or failed run leaves nothing that a later run reads;
// storing "pre" drops "dehaze". Keying both by the source's cacheKey() keeps a
// stage from serving another picture of the same size, such as a history replay.
//
// "dehaze_shadow" 1 .. 150 then lightens the shadows through the worker registered
// as "FilterHighlightShadowWorker" (no shadow step without one); that step is
// never cached here. In developer testing mode "test_mode" 1 returns the smoothed
// dark channel as an opaque grey picture.
//
// The preset has ten levels "10%" .. "100%" of "amount" 5 .. 95, "90%" by default.
class FilterDehazeWorker : public FilterWorker
{
public:
    FilterDehazeWorker();
    ~FilterDehazeWorker() override;

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    // Fills the dark buffer of the image's size and sets the airlight.
    void preProcessImage(const QImage &image, const QVariantMap &parameters, int progressStart, int progressEnd);
    // The haze removal over the current dark buffer, then the shadow step.
    QImage postProcessImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                            int progressEnd);
    // The image resampled to "size" through "Scale"; null without a usable size.
    QImage scaleImage(const QImage &image, const QVariantMap &parameters, int progressStart, int progressEnd);
    // Drops both stages and the shadow worker's cache; safe while a run is under
    // way.
    void reset(const QVariant &value) override;
    ActionProperty presetActionProperty() const override;
    FilterParamSpec parameterSpec() const override;

    // The worker of the shadow step; null while none is registered.
    FilterWorker *shadowWorker() const { return mShadowWorker.get(); }
    int airlight() const { return mAirlight; }

private:
    std::unique_ptr<FilterWorker> mShadowWorker;
    // The bytes of the cached "pre" image (or of the one being filled); its row
    // padding is not used.
    const unsigned char *mDark = nullptr;
    unsigned char *mDarkFill = nullptr;
    int mAirlight = 0;
    QMutex mCacheMutex;
    ImageUtil::ImageCache mCache;
};
