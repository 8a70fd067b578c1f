#pragma once

#include "FilterWorker.h"
#include "ImageUtil.h"

#include <QMutex>

// Magic colour: two dark-channel dehaze passes over the photo at its own size, on
// the kernels "DehazeDarkest", "DehazeNogpu" and "Dehaze". The darkening pass
// ("amountDrk" 0 .. 100) dehazes the photo; the brightening pass ("amountBrt"
// 0 .. 100) dehazes the inverted darkening result (or the photo) and inverts it
// back, which lifts the shadows. A pass below 1 is skipped; with both skipped the
// photo itself is returned. "tolerance" bounds the transmission from below,
// "skintones" protects skin colours, "smooth" smooths the channels by 3 x 3 and
// "cutoff" (0 or absent: 100) then scales them in percent.
//
// Three stages are cached, each keyed by what it reads and by the source's
// cacheKey(), so that a replay on another photo of the same size never reads the
// channels of the first: "pre" (order 0, the photo's dark channel as the bytes of
// an Alpha8 image), "dark" (10, the darkening result, an empty entry while the
// pass is off) and "brt" (11, the bright channel of the brightening pass's input).
// Storing a stage drops the later ones; a stage is stored only when all its
// kernels ran. Moving only the brightening amount reruns only its last kernel.
//
// The preset has ten levels "10%" .. "100%" of value 5 .. 95, "90%" by default,
// given as "amount", "amountDrk" and "amountBrt".
class FilterMagicColorWorker : public FilterWorker
{
public:
    FilterMagicColorWorker();
    ~FilterMagicColorWorker() override;

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    // Empties the cache; safe while a run is under way (the argument is ignored).
    void reset(const QVariant &value) override;
    ActionProperty presetActionProperty() const override;
    FilterParamSpec parameterSpec() const override;

    // The halves of processImage. preProcessImage fills the channel being made
    // (the bright one when inverse) from image and sets its airlight; false when
    // a kernel did not run to the end.
    bool preProcessImage(bool inverse, const QImage &image, const QVariantMap &keyParameters, int progressStart,
                         int progressEnd);
    QImage postProcessImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                            int progressEnd);

private:
    // The bytes of the cached channel images while a run reads them (their row
    // padding is not used), and of the one being filled.
    const unsigned char *mDark = nullptr;
    const unsigned char *mBright = nullptr;
    unsigned char *mFill = nullptr;
    int mDarkAirlight = 0;
    int mBrightAirlight = 0;
    QMutex mCacheMutex;
    ImageUtil::ImageCache mCache;
};
