#pragma once

#include "FilterCacheGuard.h"
#include "FilterWorker.h"
#include "ImageUtil.h"

class Lut;

// The worker of the colour family. The parameter "mode" picks what processImage
// does: "Color" is the full colour adjustment (colorHald, colorReal and
// colorHald3dlut), the other modes run one colour operation ("Sepia",
// "AutoLevel", "Curve" ...); an unknown or absent mode gives a null image.
//
// The full adjustment has two passes. The Hald pass holds the steps in which an
// output pixel depends on its input pixel alone (colour filter, negative, white
// and black points, tone tables, vibrance, the colour matrix), so that it can run
// on an identity Hald image and become one 3D lookup table. The real-image pass
// holds the steps that look at neighbours or the whole image, in six stages whose
// results are cached by their parameters and the input size: magic colour, HDR,
// auto level, auto contrast, highlights and shadows, clarity. The magic colour,
// HDR and highlights-and-shadows stages run workers made by class name through
// FilterWorkerRegistry; a stage whose worker nobody registered counts as off.
// Clients call reset() whenever their source image changes; from any thread: the
// stages belong to the real-image pass's render lock (FilterCacheGuard), and a
// reset during that pass is carried out before the next one reads them.
//
// A worker put into a preset mode offers the quick-preset levels of that mode.
class FilterColorWorker : public FilterWorker
{
public:
    enum PresetMode {
        PresetNone = 0,
        PresetAutoContrast = 1,
        PresetAutoLevel = 2,
        PresetDecolor = 3,
        PresetBrighten = 4,
        PresetDarken = 5,
        PresetDeepen = 6,
        PresetClarity = 7,
    };

    FilterColorWorker();
    ~FilterColorWorker() override;

    PresetMode presetMode() const { return mPresetMode; }
    // Installs the levels of the mode; a mode outside 1 .. 7 removes the preset.
    void setPresetMode(PresetMode mode);

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    // Drops the stage cache and the caches of the magic colour and highlights and
    // shadows workers.
    void reset(const QVariant &value) override;
    ActionProperty presetActionProperty() const override;
    // The 37 rows of the full adjustment; the caller owns them.
    QList<FilterBatchParameter *> createBatchParameterList() const override;
    // Every row's value (defaults included) plus "mode" = "Color".
    ActionProperty actionPropertyFromBatchParameter(const QList<FilterBatchParameter *> &list) const override;

    // The passes of mode "Color"; each returns a new image or its input.
    QImage colorHald(const QImage &image, const QVariantMap &parameters, int progressStart, int progressEnd);
    QImage colorReal(const QImage &image, const QVariantMap &parameters, int progressStart, int progressEnd);
    QImage colorHald3dlut(const QImage &image, const QVariantMap &parameters, int progressStart,
                          int progressEnd);

    // The colour operations. Each returns a new image of the source's size (or,
    // where said, the source itself) and reports progress over start .. end.
    QImage sepia(const QImage &image, int start, int end);
    // Grey toned by the curve file ":/res/curves/basic/bandicoot.acv".
    QImage bandicoot(const QImage &image, int start, int end);
    QImage grayscale(const QImage &image, int start, int end);
    // The tables grayscale() applies to each pixel's grey ("Lut" with "grayscale").
    static Lut grayscaleTable();
    QImage negative(const QImage &image, int start, int end);
    // Grey with contrast / 100 added: each channel (1 + k) x grey - 128 k.
    QImage blackAndWhite(const QImage &image, int contrast, int start, int end);
    // amount -100 .. 100: -100 grey, 0 unchanged, 100 double saturation.
    QImage saturation(const QImage &image, int amount, int start, int end);
    // Every channel blended with itself under "blendMode" at "alpha" percent.
    QImage blend(const QImage &image, const QVariantMap &parameters, int start, int end);
    // Unsharp mask of "radius", "threshold" and "amount".
    QImage clarity(const QImage &image, const QVariantMap &parameters, int start, int end);
    // One stretch table for red, green and blue; threshold: percent of all samples
    // clipped at each end.
    QImage autoContrast(const QImage &image, float threshold, int start, int end);
    // One stretch table per channel; the source itself when every table is the
    // identity (progress then stops half way).
    QImage autoLevel(const QImage &image, float threshold, int start, int end);
    Lut autoLevelLut(const QImage &image, float threshold, int start, int end);
    // As autoLevelLut on the luma alone (the red table of the result).
    Lut autoContrastLut(const QImage &image, float threshold, int start, int end);
    QImage processLut(const QImage &image, const Lut &lut, int start, int end);
    QImage processLutY(const QImage &image, const Lut &lut, int start, int end);
    // Overlays a blurred inverted grey copy at opacity percent (at most 1000), over
    // progress 0 .. 100; an opacity of 0 or less gives an unchanged copy.
    QImage contrastMasking(const QImage &image, double radius, int opacity, bool darkSideOnly);
    // The tone curve of an ".acv" file; an unreadable file gives an unchanged copy.
    QImage curve(const QImage &image, const QString &path, int start, int end);

    // The largest curve file "Curve" reads.
    static constexpr qint64 kMaxCurveFileBytes = 64 * 1024;
    static constexpr int kMaxMaskingOpacity = 1000;

private:
    // One kernel pass over the rows of src into dst (which may be src itself).
    void runRows(const QString &kernel, const QImage &src, QImage &dst, const QVariantMap &parameters, int start,
                 int end);
    // The grey of each pixel through lut, in one pass of the "Lut" kernel.
    QImage greyThenLut(const QImage &image, const Lut &lut, int start, int end);
    // A sub-worker of the real-image pass (made by the constructor); null when no
    // class of that name was registered.
    FilterWorker *subWorker(int which) const;
    void resetSubWorker(int which);
    // The stages and what the sub-workers keep; under the render lock.
    void _dropStages();

    PresetMode mPresetMode = PresetNone;
    FilterWorker *mMagicColorWorker = nullptr;
    FilterWorker *mHdrWorker = nullptr;
    FilterWorker *mHighlightShadowWorker = nullptr;
    ImageUtil::ImageCache mImageCache;
    // Guards mImageCache and the sub-workers' resets.
    FilterCacheGuard mStages{[this](int) { _dropStages(); }};
};

// Applies the Lut under "lutRgb" (the meta type "Lut", or anything Qt converts to
// it); without one the identity, so an unchanged copy.
class FilterLutWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
};
