#pragma once

#include "FilterWorker.h"
#include "ImageUtil.h"

#include <QMutex>

// Lightens the shadows and darkens the highlights of a photo, then optionally
// moves its white and black points. A blurred, inverted luminance mask decides how
// strongly each pixel is treated; only the HSL lightness moves.
//
// The parameters: "shadowAlpha" and "highlightAlpha" (0..150; above 100 a second
// pass), "shadowGamma" and "highlightGamma" (0.3..3.0), "blurAmount" (0..100, the
// mask's radius from 2.5 to 7.5 pixels per 720 pixels of the shorter side),
// "whiteAmount" and "blackAmount" (-100..100).
//
// The blurred mask is kept for the last radius and source image, so that a run that
// changes only the amounts, gammas, whites or blacks starts at the per-pixel step.
class FilterHighlightShadowWorker : public FilterWorker
{
public:
    // Which amount the preset levels set (the other is 0).
    enum PresetMode { PresetNone = 0, PresetShadow = 1, PresetHighlight = 2 };

    FilterHighlightShadowWorker();

    PresetMode presetMode() const { return mPresetMode; }
    void setPresetMode(PresetMode mode) { mPresetMode = mode; }

    // The mask radius for a source of size at blur amount blurAmount.
    static int maskRadius(const QSize &size, int blurAmount);

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    // Drops the cached mask; safe while a run is under way (a panel resets its
    // worker when it closes, whatever still runs).
    void reset(const QVariant &value) override;
    ActionProperty presetActionProperty() const override;
    FilterParamSpec parameterSpec() const override;

private:
    QMutex mCacheMutex;
    ImageUtil::ImageCache mCache;
    PresetMode mPresetMode = PresetNone;
};
