/*
 * Applies colour and tone changes to a picture, chosen by the "mode" parameter in processImage.
 * Simple modes build a lookup table or colour matrix and run one kernel over the rows through
 * runRows. Mode "Color" normally takes two steps: colorReal runs the stages that need the real
 * picture, keeping their results in mImageCache, and colorHald then adjusts a Hald image that
 * colorHald3dlut turns into a 3D table for the picture. The preset and batch methods produce the
 * parameter names that these steps read, so a renamed key has to change on both sides.
 */
#include "FilterColorWorker.h"

#include "ColorMatrix.h"
#include "ColorUtil.h"
#include "CoResource.h"
#include "Curve.h"
#include "FilterBatchParameter.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerPreset.h"
#include "FilterWorkerRegistry.h"
#include "Histogram.h"
#include "Lut.h"
#include "Lut3D.h"
#include "ProgressUtil.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace {

// A fresh grayscale matrix, to which blackAndWhite and contrastMasking append a second step with
// postConcat.
ColorMatrix grayMatrix()
{
    ColorMatrix m;
    m.reset();
    m.setGrayscale();
    return m;
}

// A float value as a byte: NaN reads as 0, the rest is clamped before it is
// truncated.
int byteOf(double v)
{
    if (std::isnan(v))
        return 0;
    return int(qBound(0.0, v, 255.0));
}

// The stages of the real-image pass, in order: cache name, progress name.
struct RealStage
{
    const char *cacheName;
    const char *progressName;
    double weight;
};
// The position in this array is the stage number: colorReal walks it from first to last, passes it
// to the cache and uses it to index its enabled flags. The cache name and the progress name may
// differ, as for "hdr" and "ldrtonemap".
constexpr RealStage kRealStages[] = {
    {"magiccolor", "magiccolor", 38}, {"hdr", "ldrtonemap", 13},     {"autolevel", "autolevel", 6},
    {"autocontrast", "autocontrast", 20}, {"highshadow", "highshadow", 31}, {"clarity", "clarity", 33},
};
// These values are indices into kRealStages, so a stage that is added or moved has to change in
// both places, and in the switches of colorReal as well.
enum RealStageIndex { StageMagicColor, StageHdr, StageAutoLevel, StageAutoContrast, StageHighShadow, StageClarity };

// The classes of the sub-workers of stages 0, 1 and 4.
const char *const kSubWorkerClasses[] = {"FilterMagicColorWorker", "FilterHDRWorker", "FilterHighlightShadowWorker"};
enum SubWorker { SubMagicColor, SubHdr, SubHighlightShadow };

// The Hald pass's stages, shared by every call.
const QList<ProgressUtil::ProgressData> &haldStages()
{
    static const QList<ProgressUtil::ProgressData> stages{
        {"pass1", 6}, {"negative", 3}, {"whiteblack", 3}, {"pass2", 3}, {"pass3", 9}, {"pass4", 8},
    };
    return stages;
}

// The clip threshold of level v (1, 2, 3 and above) in percent.
float levelThreshold(int v)
{
    static const float kThresholds[] = {0.0f, 10.0f, 50.0f};
    // Level 1 gives 0, level 2 gives 0.1 and level 3 or more gives 0.5; a level below 1 is treated
    // as level 1. These are the same percentages that the auto level and auto contrast presets
    // yield.
    return kThresholds[qBound(0, v - 1, 2)] / 100.0f;
}

// The gamma table of amount g (-100 .. 100; positive brightens).
void gammaTable(int g, unsigned char *t)
{
    // The two factors keep the exponent finite and positive at both ends. At g = 100 it is 1 /
    // 5.9, which lifts 64 to 201; at g = -100 the divisor is 1 - 0.9 = 0.1, giving an exponent of
    // 10. With 4.9 on the negative side the divisor would pass through zero.
    const double f = g > 0 ? 4.9 : 0.9;
    const double p = 1.0 / (1.0 + f * g / 100.0);
    for (int i = 0; i < 256; ++i)
        t[i] = uchar(byteOf(std::pow(i / 255.0, p) * 255.0));
}

// A short side of min(w, h) scaled from 960 pixels at |amount| percent, 0.1 .. 300.
double scaledRadius(const QSize &size, int amount)
{
    // The radius follows the picture size, so that an amount looks alike on small and large
    // pictures. For a 1920 x 1080 picture at 50 percent it is 1080 * 100 / 960 * 0.5 = 56.25. The
    // sign of the amount is dropped, and an amount of 0 ends at the lower limit 0.1.
    const double r = qMin(size.width(), size.height()) * 100.0 / 960.0 * std::abs(amount) / 100.0;
    return qBound(0.1, r, 300.0);
}

} // namespace

FilterColorWorker::FilterColorWorker()
{
    // The sub-workers are made by class name through the registry and belong to this object, which
    // deletes them in its destructor. The code allows for a null pointer here: resetSubWorker
    // skips it, and colorReal leaves the stage that needs it disabled.
    mMagicColorWorker = FilterWorkerRegistry::create(QString::fromLatin1(kSubWorkerClasses[SubMagicColor]));
    mHdrWorker = FilterWorkerRegistry::create(QString::fromLatin1(kSubWorkerClasses[SubHdr]));
    mHighlightShadowWorker = FilterWorkerRegistry::create(QString::fromLatin1(kSubWorkerClasses[SubHighlightShadow]));
}

FilterColorWorker::~FilterColorWorker()
{
    delete mMagicColorWorker;
    delete mHdrWorker;
    delete mHighlightShadowWorker;
}

// Builds the list of strengths for a mode. The mode is stored as well because a level is a bare
// number whose meaning depends on it: presetActionProperty reads the same value as a percentage of
// clipped samples, a blend alpha, a saturation change or a clarity amount. A mode without levels
// gets a null preset.
void FilterColorWorker::setPresetMode(PresetMode mode)
{
    mPresetMode = mode;
    auto *preset = new FilterWorkerPreset;
    switch (mode) {
    case PresetAutoContrast:
    case PresetAutoLevel:
        preset->addLevel(0, QObject::tr("filter/low"));
        preset->addLevel(10, QObject::tr("filter/mid"));
        preset->addLevel(50, QObject::tr("filter/high"));
        preset->setDefaultLevel(1);
        break;
    case PresetBrighten:
    case PresetDarken:
    case PresetDeepen:
        preset->addLevel(20, QObject::tr("filter/low"));
        preset->addLevel(40, QObject::tr("filter/mid"));
        preset->addLevel(60, QObject::tr("filter/high"));
        preset->setDefaultLevel(1);
        break;
    case PresetDecolor:
        // The division is done in integers and drops the fraction: step 1 gives -2000 / 255 = -7
        // and step 10 gives -20000 / 255 = -78. The user sees the labels -1 to -10, while the
        // value is what later arrives as the "saturation" amount.
        for (int k = 1; k <= 10; ++k)
            preset->addLevel(-2000 * k / 255, QStringLiteral("%1").arg(-k));
        preset->setDefaultLevel(0);
        break;
    case PresetClarity:
        for (int v = 10; v <= 100; v += 10)
            preset->addLevel(v, QStringLiteral("%1").arg(v), QStringLiteral("%1%").arg(v));
        preset->setDefaultLevel(5);
        break;
    default:
        delete preset;
        setPreset(nullptr);
        return;
    }
    preset->reset();
    setPreset(preset);
}

// Translates the chosen preset level into the parameters that processImage understands, with
// "mode" naming the operation. Without a preset the property stays empty.
ActionProperty FilterColorWorker::presetActionProperty() const
{
    ActionProperty property;
    if (!preset())
        return property;
    const int v = preset()->value();
    // The three blend presets differ just in the blend mode. The level is used directly as the
    // alpha, so the middle level blends at 40.
    auto blendPreset = [&](ColorUtil::BlendMode mode) {
        property.set(QStringLiteral("mode"), QStringLiteral("Blend"));
        property.set(QStringLiteral("blendMode"), ColorUtil::idOfBlendMode(mode));
        property.set(QStringLiteral("grayMask"), false);
        property.set(QStringLiteral("alpha"), v);
    };
    switch (mPresetMode) {
    case PresetAutoContrast:
    case PresetAutoLevel:
        property.set(QStringLiteral("mode"), mPresetMode == PresetAutoLevel ? QStringLiteral("AutoLevel")
                                                                              : QStringLiteral("AutoContrast"));
        // Levels are whole numbers, in hundredths of a percent: the middle level 10 becomes a
        // threshold of 0.1 percent.
        property.set(QStringLiteral("threshold"), v / 100.0);
        break;
    case PresetDecolor:
        property.set(QStringLiteral("mode"), QStringLiteral("Saturation"));
        property.set(QStringLiteral("saturation"), v);
        break;
    case PresetBrighten:
        blendPreset(ColorUtil::BlendScreen);
        break;
    case PresetDarken:
        blendPreset(ColorUtil::BlendMultiply);
        break;
    case PresetDeepen:
        blendPreset(ColorUtil::BlendOverlay);
        break;
    case PresetClarity:
        property.set(QStringLiteral("mode"), QStringLiteral("Clarity"));
        // The radius is worked out here from the size of the preset's image, because mode
        // "Clarity" takes a finished radius and does not scale it. With a short side of 960
        // pixels, level 60 gives a radius of 60.
        property.set(QStringLiteral("radius"), scaledRadius(presetImageSize(), v));
        property.set(QStringLiteral("threshold"), 0);
        property.set(QStringLiteral("amount"), 20);
        break;
    default:
        break;
    }
    return property;
}

// Builds the rows of the batch form. Their keys are the parameter names that colorReal and
// colorHald look up, and the default of a slider is chosen to leave the picture alone, except for
// those that tune a stage with its own check box, such as "hdr/ldrtonemap". The rows are allocated
// with new and handed to the caller as plain pointers.
QList<FilterBatchParameter *> FilterColorWorker::createBatchParameterList() const
{
    QList<FilterBatchParameter *> list;
    auto slider = [&list](const char *key, const QString &text, int minimum, int stop, int maximum, int value) {
        auto *p = new FilterBatchSliderParameter(QString::fromLatin1(key), text, minimum, stop, maximum, value);
        list.append(p);
        return p;
    };
    auto check = [&list](const char *key, const QString &text, bool value, int pos) {
        list.append(new FilterBatchCheckParameter(QString::fromLatin1(key), text, value, pos));
    };
    QString bw = QObject::tr("filter/bw");
    // Qt writes a literal ampersand in menu and button texts as two; as an entry of this list the
    // text needs a single one.
    bw.replace(QStringLiteral("&&"), QStringLiteral("&"));
    // The second part of an entry is the value that is saved. The four filter names must match the
    // strings compared in the first pass of colorHald, while the first parts are just translated
    // labels.
    list.append(new FilterBatchComboParameter(QStringLiteral("colorFilter"), QObject::tr("color/title"),
                                              {{QObject::tr("color/original"), QString(QLatin1String(""))},
                                               {QObject::tr("filter/grayscale"), QStringLiteral("GrayScale")},
                                               {QObject::tr("filter/sepia"), QStringLiteral("Sepia")},
                                               {QObject::tr("filter/bandicoot"), QStringLiteral("Bandicoot")},
                                               {bw, QStringLiteral("BlackAndWhite")}}));
    // The number is a level, not a threshold: 0 leaves the stage of colorReal disabled, and 1 to 3
    // are turned into percentages by levelThreshold.
    const QList<FilterBatchComboParameter::Entry> levels{{QString(), 0},
                                                         {QObject::tr("filter/low"), 1},
                                                         {QObject::tr("filter/mid"), 2},
                                                         {QObject::tr("filter/high"), 3}};
    list.append(new FilterBatchComboParameter(QStringLiteral("autoLevel"), QObject::tr("filter/autolevel.short"),
                                              levels));
    list.append(new FilterBatchComboParameter(QStringLiteral("autoContrast"),
                                              QObject::tr("filter/autocontrast.short"), levels));
    check("negative", QObject::tr("filter/negative"), false, -1);
    slider("screen", QObject::tr("filter/brighten"), 0, -1, 100, 0);
    slider("multiply", QObject::tr("filter/darken"), 0, -1, 100, 0);
    slider("overlay", QObject::tr("filter/deepen"), 0, -1, 100, 0);
    slider("vibrance", QObject::tr("filter/vibrance"), 0, -1, 100, 0);
    slider("clarity", QObject::tr("filter/clarity"), 0, -1, 100, 0);
    list.append(new FilterBatchSeparatorParameter);
    check("hdr", QObject::tr("filter/hdr"), false, 0);
    check("magiccolor", QObject::tr("filter/magiccolor"), false, 1);
    // One switch serves two stages: colorReal hands it to both the magic colour and the HDR
    // sub-worker.
    check("skintones", QObject::tr("filteroption/protectskintones"), true, 0);
    slider("hdr/ldrtonemap", QObject::tr("filter/hdr"), 0, 50, 100, 50);
    slider("hdr/drago", QObject::tr("filter/hdr") + QStringLiteral(" (") + QObject::tr("filter/vibrance") + ')', 0,
           50, 100, 50);
    slider("magiccolor/amountDrk", QObject::tr("filter/magiccolor"), 0, 50, 100, 50);
    slider("magiccolor/amountBrt",
           QObject::tr("filter/magiccolor") + QStringLiteral(" (") + QObject::tr("filter/brighten") + ')', 0, 50, 100,
           50);
    slider("shadow", QObject::tr("highlights/lightenshadows"), 0, 50, 100, 0);
    slider("highlight", QObject::tr("highlights/darkenhighlights"), 0, 50, 100, 0);
    list.append(new FilterBatchSeparatorParameter);
    slider("contrast", QObject::tr("color/contrast"), -100, 0, 100, 0);
    slider("saturation", QObject::tr("color/saturation"), -100, 0, 100, 0);
    // The neutral value of this slider is 6500 rather than 0, and colorHald compares with exactly
    // that number to decide whether to skip the temperature step.
    slider("temperature", QObject::tr("color/temperature"), 3000, 6500, 15000, 6500)
        ->setSliderStyle(QStringLiteral("temperature"));
    slider("tint", QObject::tr("color/tint"), -100, 0, 100, 0)->setSliderStyle(QStringLiteral("tint"));
    list.append(new FilterBatchSeparatorParameter);
    slider("exposure", QObject::tr("color/exposure"), -100, 0, 100, 0);
    slider("gamma", QObject::tr("color/gammabright"), -100, 0, 100, 0);
    slider("brightness", QObject::tr("color/bright"), -100, 0, 100, 0);
    slider("bw/blackAmount", QObject::tr("highlights/blacks"), -100, 0, 100, 0);
    slider("bw/whiteAmount", QObject::tr("highlights/whites"), -100, 0, 100, 0);
    slider("hue", QObject::tr("color/hue"), -180, 0, 180, 0);
    // Each channel slider runs between a colour and its complement. A negative "red" darkens the
    // red channel through gammaTable, which shifts the picture towards cyan; a positive one
    // brightens it towards red.
    const struct
    {
        const char *key;
        const char *text;
        const char *style;
        const char *suffix;
    } channels[] = {{"red", "color/cyan", "cyan-red", "color/red"},
                    {"green", "color/magenta", "magenta-green", "color/green"},
                    {"blue", "color/yellow", "yellow-blue", "color/blue"}};
    for (const auto &c : channels) {
        FilterBatchSliderParameter *p = slider(c.key, QObject::tr(c.text), -100, 0, 100, 0);
        p->setSliderStyle(QString::fromLatin1(c.style));
        p->setSliderSuffix(QObject::tr(c.suffix));
    }
    slider("dodge", QObject::tr("brush/dodge"), 0, -1, 100, 0);
    slider("burn", QObject::tr("brush/burn"), 0, -1, 100, 0);
    slider("vivid", QObject::tr("brush/vivid"), 0, -1, 100, 0);
    // Every row starts at its default.
    for (FilterBatchParameter *p : qAsConst(list))
        p->reset();
    return list;
}

// Collects the values of the rows into one property. The mode is written last, so that "Color"
// stands whatever the rows have saved. Null entries in the list are skipped.
ActionProperty FilterColorWorker::actionPropertyFromBatchParameter(const QList<FilterBatchParameter *> &list) const
{
    QVariantMap map;
    for (const FilterBatchParameter *p : list) {
        if (p)
            p->saveValue(map);
    }
    ActionProperty property;
    property.mergeParameters(map);
    property.set(QStringLiteral("mode"), QStringLiteral("Color"));
    return property;
}

// Clears nothing itself but files a request with mStages, the same guard for which colorReal holds
// a Render object during its whole run. The clearing is the work of _dropStages.
void FilterColorWorker::reset(const QVariant &)
{
    mStages.request(1);
}

// Empties the stage cache together with the state of two sub-workers. The HDR worker is not reset
// here; colorReal does that through resetAfter when the magic colour stage before it has changed.
void FilterColorWorker::_dropStages()
{
    resetSubWorker(SubMagicColor);
    resetSubWorker(SubHighlightShadow);
    mImageCache.clear();
}

// Expects one of the SubWorker values; anything other than the first two yields the highlight and
// shadow worker. The result may be null.
FilterWorker *FilterColorWorker::subWorker(int which) const
{
    return which == SubMagicColor ? mMagicColorWorker : which == SubHdr ? mHdrWorker : mHighlightShadowWorker;
}

void FilterColorWorker::resetSubWorker(int which)
{
    if (FilterWorker *w = subWorker(which))
        w->reset(QVariant());
}

QImage FilterColorWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                       int progressEnd)
{
    const QVariant mode = parameters.value(QStringLiteral("mode"));
    auto is = [&mode](const char *name) { return mode == QVariant(QString::fromLatin1(name)); };
    const int s = progressStart;
    const int e = progressEnd;
    if (is("Color")) {
        // The route "hald" runs the colour-only adjustments directly on the image, and "real" runs
        // just the stages that need the whole picture. Any other value, or none, takes both below.
        const QString route = parameters.contains(QStringLiteral("lut3dmode"))
                                  ? parameters.value(QStringLiteral("lut3dmode")).toString()
                                  : QString();
        if (route == QLatin1String("hald"))
            return colorHald(image, parameters, s, e);
        if (route == QLatin1String("real"))
            return colorReal(image, parameters, s, e);
        ProgressUtil::ProgressHelper progress(s, e);
        progress.add("real", 26);
        progress.add("hald", 10);
        progress.analyze();
        const auto real = progress.range("real");
        // The real stages come first and the table is applied to their result. Swapping the two
        // would change the picture, since auto level and auto contrast derive their tables from
        // the pixels they are given.
        const QImage result = colorReal(image, parameters, int(real.first), int(real.second));
        const auto hald = progress.range("hald");
        return colorHald3dlut(result, parameters, int(hald.first), int(hald.second));
    }
    if (is("Sepia"))
        return sepia(image, s, e);
    if (is("Bandicoot"))
        return bandicoot(image, s, e);
    if (is("GrayScale"))
        return grayscale(image, s, e);
    if (is("Negative"))
        return negative(image, s, e);
    if (is("BlackAndWhite"))
        return blackAndWhite(image, parameters.value(QStringLiteral("contrast")).toInt(), s, e);
    if (is("Saturation"))
        return saturation(image, parameters.value(QStringLiteral("saturation")).toInt(), s, e);
    if (is("Blend"))
        return blend(image, parameters, s, e);
    if (is("Clarity"))
        return clarity(image, parameters, s, e);
    if (is("AutoContrast"))
        return autoContrast(image, parameters.value(QStringLiteral("threshold")).toFloat(), s, e);
    if (is("AutoLevel"))
        return autoLevel(image, parameters.value(QStringLiteral("threshold")).toFloat(), s, e);
    if (is("ContrastMasking"))
        return contrastMasking(image, parameters.value(QStringLiteral("radius")).toDouble(),
                               parameters.value(QStringLiteral("opacity")).toInt(),
                               parameters.value(QStringLiteral("darkSideOnly")).toBool());
    if (is("Curve"))
        return curve(image, parameters.value(QStringLiteral("curveFile")).toString(), s, e);
    // An unknown or missing mode gives a null image, not the unchanged input.
    return QImage();
}

// Runs a kernel over the rows of src, spread over the filter threads, and reports progress from
// start to end. Passing the same object as src and dst means working in place, and this is
// recognised by address: two QImage objects that merely share pixels do not count. The histogram
// callers pass a null dst and receive their result through an address in the parameters.
void FilterColorWorker::runRows(const QString &kernel, const QImage &src, QImage &dst, const QVariantMap &parameters,
                                int start, int end)
{
    FilterThreadWorkerReq req;
    req.name = kernel;
    if (&src == &dst) {
        // In place: write into this image's own pixels, never into shared ones.
        dst.bits();
        req.setImages(dst, dst);
    } else {
        req.setImages(src, dst);
    }
    runThreadWorkerY(&req, parameters, true, start, end);
}

// ---- Colour operations ----

QImage FilterColorWorker::greyThenLut(const QImage &image, const Lut &lut, int start, int end)
{
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    // The "grayscale" flag sets this apart from processLut, which runs the same kernel without it.
    // The table is passed by address, so it must outlive the run; callers may hand in a temporary
    // because it lasts until this call has returned.
    runRows(QStringLiteral("Lut"), image, result, {{QStringLiteral("grayscale"), true}, {QStringLiteral("lutRgb"), bandAddress(&lut)}},
            start, end);
    return result;
}

QImage FilterColorWorker::sepia(const QImage &image, int start, int end)
{
    Lut lut;
    // The constants are floats widened to double, so the first is about 0.800000012 and not 0.8.
    // Writing plain double constants would feed slightly different numbers into the table.
    lut.setLevel(0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, double(0.8f), 1.0, double(1.2f));
    Lut light;
    light.setLight(5, 10);
    lut.concat(light);
    return greyThenLut(image, lut, start, end);
}

QImage FilterColorWorker::bandicoot(const QImage &image, int start, int end)
{
    Curve c;
    c.fromAcvFile(CoResource::path(QStringLiteral(":/res/curves/basic/bandicoot.acv")));
    return greyThenLut(image, c.toLut(1.0), start, end);
}

Lut FilterColorWorker::grayscaleTable()
{
    // The same light setting that sepia appends to its level table. The two are separate calls, so
    // changing the numbers here leaves sepia as it is.
    Lut lut;
    lut.setLight(5, 10);
    return lut;
}

QImage FilterColorWorker::grayscale(const QImage &image, int start, int end)
{
    return greyThenLut(image, grayscaleTable(), start, end);
}

QImage FilterColorWorker::negative(const QImage &image, int start, int end)
{
    Lut lut;
    lut.setNegative();
    return processLut(image, lut, start, end);
}

QImage FilterColorWorker::blackAndWhite(const QImage &image, int contrast, int start, int end)
{
    // Grayscale and contrast are joined into one matrix, so the pixels are visited once. The
    // contrast is given in percent: colorHald passes 80, which becomes 0.8.
    ColorMatrix m = grayMatrix();
    ColorMatrix c;
    c.reset();
    c.setContrast(float(contrast / 100.0));
    m.postConcat(c);
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    runRows(QStringLiteral("ColorMatrix"), image, result, {{QStringLiteral("matrix"), QVariant::fromValue(m)}}, start,
            end);
    return result;
}

QImage FilterColorWorker::saturation(const QImage &image, int amount, int start, int end)
{
    ColorMatrix m;
    m.reset();
    // Maps the amount to a factor with 1 as neutral: -100 gives 0, 0 gives 1 and 50 gives 1.5.
    // colorHald uses the same formula for its saturation slider.
    m.setSaturation(float((amount + 100) / 100.0));
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    runRows(QStringLiteral("ColorMatrix"), image, result, {{QStringLiteral("matrix"), QVariant::fromValue(m)}}, start,
            end);
    return result;
}

QImage FilterColorWorker::blend(const QImage &image, const QVariantMap &parameters, int start, int end)
{
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    // The pattern address is null here, unlike in contrastMasking, which blends the picture with a
    // mask through the same kernel.
    runRows(QStringLiteral("Blend"), image, result,
            {{QStringLiteral("pattern"), bandAddress(nullptr)},
             {QStringLiteral("blendMode"), parameters.value(QStringLiteral("blendMode"))},
             {QStringLiteral("alpha"), parameters.value(QStringLiteral("alpha"))}},
            start, end);
    return result;
}

QImage FilterColorWorker::clarity(const QImage &image, const QVariantMap &parameters, int start, int end)
{
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    // Clarity is the "Blur" kernel with "sharpen" set. The values pass through unchanged, so the
    // caller has to supply a radius that already suits the picture size; presetActionProperty and
    // colorReal both use scaledRadius for that.
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Blur");
    req.setImages(image, result);
    runThreadWorkerYX(&req,
                      {{QStringLiteral("radius"), parameters.value(QStringLiteral("radius"))},
                       {QStringLiteral("threshold"), parameters.value(QStringLiteral("threshold"))},
                       {QStringLiteral("amount"), parameters.value(QStringLiteral("amount"))},
                       {QStringLiteral("sharpen"), true}},
                      true, start, end);
    return result;
}

QImage FilterColorWorker::autoContrast(const QImage &image, float threshold, int start, int end)
{
    // Works in two runs, first counting and then stretching, with the table built on this thread
    // in between. One set of 256 counters serves the three colour channels together, so they share
    // one table and are stretched alike. The "srcbytes" value of 4 requires an image with four
    // bytes per pixel.
    ProgressUtil::ProgressHelper progress(start, end);
    progress.add("histogram", 10);
    progress.add("stretch", 10);
    progress.analyze();
    const int width = image.width();
    const int height = image.height();

    // The counts, and afterwards the table written over their start.
    quint32 counts[256];
    std::memset(counts, 0, sizeof counts);
    {
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("HistogramRGB");
        req.src = image.constBits();
        req.srcWidth = width;
        req.srcHeight = height;
        req.srcBytesPerLine = image.bytesPerLine();
        const auto r = progress.range("histogram");
        runThreadWorkerN(&req,
                         {{QStringLiteral("src"), bandAddress(image.constBits())},
                          {QStringLiteral("histogram"), bandAddress(counts)},
                          {QStringLiteral("srcbytes"), 4},
                          {QStringLiteral("width"), width}},
                         height, int(r.first), int(r.second));
    }

    // The clip count over all channel samples; a negative threshold clips more
    // than there are samples (no bin passes it), a NaN nothing.
    double n = std::round(double(threshold) * (width * double(height) * 3.0) / 100.0);
    if (std::isnan(n))
        n = 0;
    // The range is tested before the cast because converting a negative or too large double to an
    // unsigned integer is undefined in C++.
    const quint64 clip = n < 0 || n >= double(std::numeric_limits<quint64>::max())
                             ? std::numeric_limits<quint64>::max()
                             : quint64(n);
    int low = 0, high = 255;
    Histogram::clipPoints(counts, clip, low, high);
    // The 256 table bytes cover the first 64 counters, so the clip points have to be read before
    // the table is written. From here on the counts can no longer be used.
    auto *table = reinterpret_cast<uchar *>(counts);
    Histogram::stretchTable(low, high, table);

    // Stretched from the source into a new image by the bands, rather than a copy
    // of the whole photo on this thread stretched in place.
    QImage result = ImageUtil::newImage(image.size(), image.format());
    if (result.isNull())
        return QImage();
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("StretchRGB");
    req.setImages(image, result);
    const auto r = progress.range("stretch");
    runThreadWorkerN(&req,
                     {{QStringLiteral("src"), bandAddress(image.constBits())},
                      {QStringLiteral("dst"), bandAddress(result.bits())},
                      {QStringLiteral("table"), bandAddress(table)},
                      {QStringLiteral("srcbytes"), 4},
                      {QStringLiteral("width"), width}},
                     height, int(r.first), int(r.second));
    return result;
}

namespace {

// The clip count of autoLevelLut: threshold (0 .. 30, NaN 0) percent of the pixels.
unsigned levelClipCount(const QImage &image, float threshold)
{
    // The count is in pixels, since a channel's histogram gets one entry per pixel: 1000 x 800
    // pixels at 0.1 percent give 800, a third of what autoContrast counts over its three channels.
    // The qint64 cast keeps the product of the sides from overflowing.
    const float t = std::isnan(threshold) ? 0.0f : qBound(0.0f, threshold, 30.0f);
    return unsigned(t * float(qint64(image.width()) * image.height()) / 100.0f);
}

} // namespace

// Builds one stretch table per channel from the picture's histogram, so the channels can move
// independently and a colour cast may change. If stretch reports nothing to do for all three, a
// default Lut is returned, which autoLevel checks for with isIdentity.
Lut FilterColorWorker::autoLevelLut(const QImage &image, float threshold, int start, int end)
{
    Histogram histogram;
    QImage none;
    runRows(QStringLiteral("Histogram"), image, none, {{QStringLiteral("histogram"), bandAddress(&histogram)}}, start, end);
    const unsigned n = levelClipCount(image, threshold);
    unsigned char tables[3][256];
    bool any = false;
    // The call to stretch stands to the left of the "or" on purpose: the other way round, the
    // first success would skip the remaining calls and leave their tables uninitialised.
    for (int c = 0; c < 3; ++c)
        any = histogram.stretch(c, n, tables[c]) || any;
    return any ? Lut(tables[0], tables[1], tables[2]) : Lut();
}

// The counterpart of autoLevelLut with a single table: just the first channel of the
// "HistogramYuv" counts is stretched, and the other two tables are Lut::mDefaultData. autoContrast
// does not pass through here; it stretches the three colour channels with a common table instead.
Lut FilterColorWorker::autoContrastLut(const QImage &image, float threshold, int start, int end)
{
    Histogram histogram;
    QImage none;
    runRows(QStringLiteral("HistogramYuv"), image, none, {{QStringLiteral("histogram"), bandAddress(&histogram)}}, start,
            end);
    unsigned char table[256];
    if (!histogram.stretch(0, levelClipCount(image, threshold), table))
        return Lut();
    return Lut(table, Lut::mDefaultData, Lut::mDefaultData);
}

QImage FilterColorWorker::autoLevel(const QImage &image, float threshold, int start, int end)
{
    const int half = start + (end - start) / 2;
    const Lut lut = autoLevelLut(image, threshold, start, half);
    // Returns the input itself, sharing its pixels, and saves a pass when there is nothing to
    // stretch. A caller must therefore not assume that the result is a new image.
    if (lut.isIdentity())
        return image;
    return processLut(image, lut, half, end);
}

QImage FilterColorWorker::processLut(const QImage &image, const Lut &lut, int start, int end)
{
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    runRows(QStringLiteral("Lut"), image, result, {{QStringLiteral("lutRgb"), bandAddress(&lut)}}, start, end);
    return result;
}

QImage FilterColorWorker::processLutY(const QImage &image, const Lut &lut, int start, int end)
{
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    // The table is handed over as "lutYuv" to the kernel "LutY", so it must be made for those
    // channels and not for red, green and blue, which processLut expects.
    runRows(QStringLiteral("LutY"), image, result, {{QStringLiteral("lutYuv"), bandAddress(&lut)}}, start, end);
    return result;
}

// Evens out contrast by blending the picture with a blurred negative of its own gray values in
// overlay mode: dark areas meet a bright mask and are lifted, bright areas meet a dark mask and
// are lowered. An opacity above 100 is reached by blending several times. Progress runs from 0 to
// 100 here, as there is no range parameter.
QImage FilterColorWorker::contrastMasking(const QImage &image, double radius, int opacity, bool darkSideOnly)
{
    if (opacity <= 0)
        return image.copy();
    opacity = qMin(opacity, kMaxMaskingOpacity);
    // One step each for the negative and the blur, one for the optional lift and one per blend.
    // With opacity 250 and darkSideOnly there are 3 + 1 + 2 = 6, so a step is 100 / 6 = 16; the
    // last blend is stretched to end at 100.
    const int step = 100 / (int(std::ceil(opacity / 100.0)) + (darkSideOnly ? 1 : 0) + 2);
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    QImage mask = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull() || mask.isNull())
        return QImage();

    ColorMatrix inverted = grayMatrix();
    ColorMatrix negative;
    negative.reset();
    negative.setNegative();
    inverted.postConcat(negative);
    // At this point result is just a scratch image for the gray negative. The blur reads it into
    // mask, after which its content is no longer needed.
    runRows(QStringLiteral("ColorMatrix"), image, result, {{QStringLiteral("matrix"), QVariant::fromValue(inverted)}},
            0, step);

    QImage blurTemp;
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Blur");
    req.setImages(result, mask);
    runThreadWorkerYX(&req, {{QStringLiteral("radius"), radius}, {QStringLiteral("tempImage"), bandAddress(&blurTemp)}},
                      true, step, 2 * step);
    int position = 2 * step;

    if (darkSideOnly) {
        unsigned char t[256];
        // In overlay mode a mask value of about 128 leaves a pixel unchanged. The mask is a
        // negative, so values below 128 belong to the bright areas; raising them to 128 stops the
        // blend from darkening those.
        for (int i = 0; i < 256; ++i)
            t[i] = uchar(qMax(i, 128));
        const Lut lift(t, t, t);
        runRows(QStringLiteral("Lut"), mask, mask, {{QStringLiteral("lutRgb"), bandAddress(&lift)}}, position,
                position + step);
        position += step;
    }

    const QString overlay = ColorUtil::idOfBlendMode(ColorUtil::BlendOverlay);
    int remaining = opacity;
    bool first = true;
    while (remaining > 0) {
        // Splits the opacity into full blends and a remainder: 250 gives alphas of 100, 100 and
        // 50. The cap at kMaxMaskingOpacity bounds the number of rounds.
        const int alpha = remaining >= 100 ? 100 : remaining;
        remaining -= alpha;
        const QVariantMap blendParameters{{QStringLiteral("pattern"), bandAddress(&mask)},
                                          {QStringLiteral("blendMode"), overlay},
                                          {QStringLiteral("alpha"), alpha}};
        const int to = remaining > 0 ? position + step : 100;
        // The first round has to read the original picture, because result still holds the gray
        // negative. Later rounds build on the result of the round before, in place.
        if (first)
            runRows(QStringLiteral("Blend"), image, result, blendParameters, position, to);
        else
            runRows(QStringLiteral("Blend"), result, result, blendParameters, position, to);
        first = false;
        position += step;
    }
    return result;
}

QImage FilterColorWorker::curve(const QImage &image, const QString &path, int start, int end)
{
    // The path comes from presets and history: only a regular file of a curve's
    // size is read.
    Curve c;
    const QFileInfo info(path);
    if (!path.isEmpty() && info.isFile() && info.size() <= kMaxCurveFileBytes) {
        QFile file(path);
        // The read has a limit of its own because the size was looked up before the file was
        // opened, and a file can grow in between. If any check or the opening fails, c stays as
        // constructed and its table is still applied.
        if (file.open(QIODevice::ReadOnly))
            c.fromAcvData(file.read(kMaxCurveFileBytes));
    }
    return processLut(image, c.toLut(1.0), start, end);
}

// ---- Colour adjustment passes ----

QImage FilterColorWorker::colorHald(const QImage &image, const QVariantMap &parameters, int progressStart,
                                    int progressEnd)
{
    // A missing key reads as 0, which is the neutral value of the sliders here except the
    // temperature. The passes below run in a fixed order and hand their result on in working:
    // colour filter, negative, white and black, tone tables, vibrance, colour matrix. When all of
    // them are neutral, the input image itself is returned.
    auto intOf = [&parameters](const char *key) { return parameters.value(QString::fromLatin1(key)).toInt(); };
    const QString colorFilter = parameters.value(QStringLiteral("colorFilter")).toString();
    const bool negate = parameters.value(QStringLiteral("negative")).toBool();
    const int whiteAmount = intOf("bw/whiteAmount");
    const int blackAmount = intOf("bw/blackAmount");
    const int vibrance = intOf("vibrance");

    ProgressUtil::ProgressHelper progress(progressStart, progressEnd);
    progress.add(haldStages());
    // Passes that will not run are taken out before analyze(), so the ranges are worked out
    // without them.
    if (!negate)
        progress.remove("negative", false);
    if (whiteAmount == 0 && blackAmount == 0)
        progress.remove("whiteblack", false);
    if (vibrance == 0)
        progress.remove("pass3", false);
    progress.analyze();
    auto range = [&progress](const char *stage, int &from, int &to) {
        const auto r = progress.range(stage);
        from = int(r.first);
        to = int(r.second);
    };
    int from = 0, to = 0;

    QImage working = image;
    range("pass1", from, to);
    if (colorFilter == QLatin1String("Sepia"))
        working = sepia(working, from, to);
    else if (colorFilter == QLatin1String("Bandicoot"))
        working = bandicoot(working, from, to);
    else if (colorFilter == QLatin1String("GrayScale"))
        working = grayscale(working, from, to);
    else if (colorFilter == QLatin1String("BlackAndWhite"))
        working = blackAndWhite(working, 80, from, to);

    if (negate) {
        range("negative", from, to);
        working = negative(working, from, to);
    }

    if (whiteAmount != 0 || blackAmount != 0) {
        range("whiteblack", from, to);
        // This pass works in place, and without an earlier pass working still shares its pixels
        // with the caller's image. runRows detaches it first, so the caller's pixels stay
        // unchanged.
        runRows(QStringLiteral("WhiteBlack"), working, working,
                {{QStringLiteral("whiteAmount"), whiteAmount}, {QStringLiteral("blackAmount"), blackAmount}}, from,
                to);
    }

    // Tone tables, composed in order into one.
    Lut tones;
    bool anyTone = false;
    // Adds one more tone step to the common table. However many sliders are set, the pixels then
    // go through a single "Lut" run. The steps do not commute, so the order of the blocks below is
    // part of the look.
    auto compose = [&](const unsigned char *r, const unsigned char *g, const unsigned char *b) {
        tones.concat(Lut(r, g, b));
        anyTone = true;
    };
    const struct
    {
        const char *key;
        ColorUtil::BlendMode mode;
    } blends[] = {{"vivid", ColorUtil::BlendVividLight}, {"dodge", ColorUtil::BlendColorDodge},
                  {"burn", ColorUtil::BlendColorBurn},   {"screen", ColorUtil::BlendScreen},
                  {"multiply", ColorUtil::BlendMultiply}, {"overlay", ColorUtil::BlendOverlay}};
    unsigned char t[256];
    // Computes each blend for the 256 possible channel values instead of for the pixels. Amounts
    // of 0 or less are skipped, and the result is clamped because a value outside 0 to 255 would
    // wrap around in the cast to a byte.
    for (const auto &b : blends) {
        const int amount = intOf(b.key);
        if (amount <= 0)
            continue;
        for (int i = 0; i < 256; ++i)
            t[i] = uchar(qBound(0, ColorUtil::blendValue(i, b.mode, amount), 255));
        compose(t, t, t);
    }
    const int exposure = intOf("exposure");
    if (exposure != 0) {
        // Mixes the plain value with an exponential curve; the share a of the curve grows with the
        // distance from 0. At exposure 100 the curve alone counts with k = 5.9 and lifts 128 to
        // 241; at -100 k is 0.1 and 128 falls to 12.
        const double a = std::abs(double(float(exposure / 100.0)));
        const double k = 1.0 + (exposure > 0 ? 4.9 : 0.9) * exposure / 100.0;
        for (int i = 0; i < 256; ++i) {
            const double v = i * (1.0 - a) + a * 255.0 * (1.0 - std::exp(-i * k / 255.0));
            // The detour through float matters because byteOf truncates: a sum such as 99.99999999
            // becomes 100 in float, whereas the double would be cut to 99.
            t[i] = uchar(byteOf(double(float(v))));
        }
        compose(t, t, t);
    }
    const int gamma = intOf("gamma");
    if (gamma != 0) {
        gammaTable(gamma, t);
        compose(t, t, t);
    }
    const char *channelKeys[] = {"red", "green", "blue"};
    // A channel slider replaces just its own table and gives the other two channels
    // Lut::mDefaultData. The result is appended to the same tones table, after the steps that
    // treat the channels alike.
    for (int c = 0; c < 3; ++c) {
        const int g = intOf(channelKeys[c]);
        if (g == 0)
            continue;
        gammaTable(g, t);
        compose(c == 0 ? t : Lut::mDefaultData, c == 1 ? t : Lut::mDefaultData, c == 2 ? t : Lut::mDefaultData);
    }
    if (anyTone) {
        range("pass2", from, to);
        QImage toned = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
        runRows(QStringLiteral("Lut"), working, toned, {{QStringLiteral("lutRgb"), bandAddress(&tones)}}, from, to);
        working = toned;
    }

    if (vibrance != 0) {
        range("pass3", from, to);
        QImage vivid = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
        runRows(QStringLiteral("Vibrance"), working, vivid, {{QStringLiteral("amount"), vibrance}}, from, to);
        working = vivid;
    }

    ColorMatrix matrix;
    matrix.reset();
    bool anyMatrix = false;
    // Each slider makes its own matrix, which is appended to the common one. The product is
    // applied in one run, so intermediate results are not rounded or clipped to bytes: brightness
    // that overshoots white can still be brought back by a lower contrast.
    auto post = [&](const std::function<void(ColorMatrix &)> &build) {
        ColorMatrix step;
        step.reset();
        build(step);
        matrix.postConcat(step);
        anyMatrix = true;
    };
    if (const int b = intOf("brightness"))
        post([b](ColorMatrix &m) { m.setBrightness(float(b / 100.0)); });
    if (const int n = intOf("contrast"))
        post([n](ColorMatrix &m) { m.setContrast(float(n / 100.0)); });
    if (const int h = intOf("hue"))
        post([h](ColorMatrix &m) { m.setHue(float(h)); });
    if (const int s = intOf("saturation"))
        post([s](ColorMatrix &m) { m.setSaturation(float((s + 100) / 100.0)); });
    const int temperature = intOf("temperature");
    // The key must be present as well as different from 6500. A missing temperature reads as 0,
    // which without this test would count as an extreme setting rather than as none.
    if (parameters.contains(QStringLiteral("temperature")) && temperature != 6500)
        post([temperature](ColorMatrix &m) { m.setTemperature(temperature); });
    if (const int tint = intOf("tint"))
        post([tint](ColorMatrix &m) { m.setTint(tint); });
    if (!anyMatrix)
        return working;
    range("pass4", from, to);
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    runRows(QStringLiteral("ColorMatrix"), working, result, {{QStringLiteral("matrix"), QVariant::fromValue(matrix)}},
            from, to);
    return result;
}

QImage FilterColorWorker::colorReal(const QImage &image, const QVariantMap &parameters, int progressStart,
                                    int progressEnd)
{
    // The guard object lives to the end of the function, so the whole chain of stages counts as
    // one render for mStages. The stages then run one after the other, each on the output of the
    // one before, and skip their work when the cache has a matching result.
    const FilterCacheGuard::Render render(mStages);
    auto intOf = [&parameters](const char *key) { return parameters.value(QString::fromLatin1(key)).toInt(); };
    auto boolOf = [&parameters](const char *key) { return parameters.value(QString::fromLatin1(key)).toBool(); };
    const int autoLevelValue = intOf("autoLevel");
    const int autoContrastValue = intOf("autoContrast");
    const int highlight = intOf("highlight");
    const int shadow = intOf("shadow");
    const int clarityValue = intOf("clarity");

    bool enabled[6];
    // The sub-worker stages also require that their worker exists, because the loop below uses the
    // pointer without another test.
    enabled[StageMagicColor] = boolOf("magiccolor") && subWorker(SubMagicColor);
    enabled[StageHdr] = boolOf("hdr") && subWorker(SubHdr);
    enabled[StageAutoLevel] = autoLevelValue != 0;
    enabled[StageAutoContrast] = autoContrastValue != 0;
    enabled[StageHighShadow] = (highlight > 0 || shadow > 0) && subWorker(SubHighlightShadow);
    enabled[StageClarity] = clarityValue != 0;

    ProgressUtil::ProgressHelper progress(progressStart, progressEnd);
    for (int i = 0; i < 6; ++i) {
        if (enabled[i])
            progress.add(kRealStages[i].progressName, kRealStages[i].weight);
    }
    progress.analyze();

    // Each stage's sub-workers to reset once its image changed.
    auto resetAfter = [this](int stage) {
        // A stage affects just the sub-workers that run after it: magic colour precedes both
        // others, while HDR, auto level and auto contrast precede the highlight and shadow worker
        // alone. After the last two stages no sub-worker follows, so there is nothing to reset.
        switch (stage) {
        case StageMagicColor:
            resetSubWorker(SubHighlightShadow);
            resetSubWorker(SubHdr);
            break;
        case StageHdr:
        case StageAutoLevel:
        case StageAutoContrast:
            resetSubWorker(SubHighlightShadow);
            break;
        default:
            break;
        }
    };

    // Shared, not copied: each stage gives a new image (the clarity stage detaches
    // its own), so the source is never written.
    QImage working = image;
    for (int i = 0; i < 6; ++i) {
        const QString cacheName = QString::fromLatin1(kRealStages[i].cacheName);
        if (!enabled[i]) {
            // Switching a stage off changes the input of the later ones just as a new setting
            // does. The cache therefore records the stage as empty, and a true answer leads to the
            // same resets as a recalculated stage.
            if (mImageCache.addempty(cacheName, i))
                resetAfter(i);
            continue;
        }
        // This map is both the cache key and, for the sub-workers and the blur, the parameter set.
        // A setting that influences a stage has to be in it, or a change would find the old result
        // in the cache. The two auto stages use it as a key alone and take their level directly.
        QVariantMap stage;
        switch (i) {
        case StageMagicColor:
            stage = {{QStringLiteral("amountDrk"), intOf("magiccolor/amountDrk")},
                     {QStringLiteral("amountBrt"), intOf("magiccolor/amountBrt")},
                     {QStringLiteral("tolerance"), 40},
                     {QStringLiteral("skintones"), boolOf("skintones")}};
            break;
        case StageHdr:
            stage = {{QStringLiteral("type"), 1},
                     {QStringLiteral("amount"), intOf("hdr/ldrtonemap")},
                     {QStringLiteral("vibrance"), intOf("hdr/drago")},
                     {QStringLiteral("skintones"), boolOf("skintones")},
                     {QStringLiteral("radius"), 100}};
            break;
        case StageAutoLevel:
            stage = {{QStringLiteral("autolevel"), autoLevelValue}};
            break;
        case StageAutoContrast:
            stage = {{QStringLiteral("autocontrast"), autoContrastValue}};
            break;
        case StageHighShadow:
            stage = {{QStringLiteral("highlightAlpha"), highlight}, {QStringLiteral("shadowAlpha"), shadow}};
            break;
        case StageClarity: {
            // A base size with a side of 0 or less counts as absent.
            const QVariant baseValue = parameters.value(QStringLiteral("baseImageSize"));
            // With a base size, the radius is computed for that size and then scaled to the
            // picture at hand, so a reduced preview resembles the full picture. For a base of 1920
            // x 1080 and clarity 50 it is 56.25; a working width of 960 makes it 28.125. The
            // limits of scaledRadius apply before this scaling.
            const QSize base = baseValue.toSize();
            double radius;
            if (baseValue.isValid() && base.width() > 0 && base.height() > 0)
                radius = scaledRadius(base, clarityValue) * working.width() / base.width();
            else
                radius = scaledRadius(working.size(), clarityValue);
            stage = {{QStringLiteral("radius"), radius},
                     {QStringLiteral("sharpen"), true},
                     {QStringLiteral("threshold"), 0},
                     {QStringLiteral("amount"), clarityValue > 0 ? 20 : -20}};
            break;
        }
        }
        const QImage cached = mImageCache.get(cacheName, stage, working.size());
        if (!cached.isNull()) {
            // On a hit the stage gives up its part of the progress, and the sub-workers keep their
            // state, since the input of the later stages has not been recalculated.
            progress.remove(kRealStages[i].progressName, true);
            working = cached;
            continue;
        }
        const auto r = progress.range(kRealStages[i].progressName);
        const int from = int(r.first);
        const int to = int(r.second);
        QImage out;
        switch (i) {
        case StageMagicColor:
        case StageHdr:
        case StageHighShadow: {
            FilterWorker *sub = subWorker(i == StageMagicColor ? SubMagicColor : i == StageHdr ? SubHdr
                                                                                                : SubHighlightShadow);
            // The sub-worker is a worker of its own and gets this worker's current controller
            // before each run.
            sub->setController(controller());
            out = sub->processImage(working, stage, from, to);
            break;
        }
        case StageAutoLevel:
            out = autoLevel(working, levelThreshold(autoLevelValue), from, to);
            break;
        case StageAutoContrast:
            out = autoContrast(working, levelThreshold(autoContrastValue), from, to);
            break;
        case StageClarity: {
            // The second reference makes the bits() call below give out its own copy of the
            // pixels. The blur needs that separation, as it reads neighbouring pixels from input
            // while it writes out. The detaching must happen before the images are put into the
            // request.
            const QImage input = working;
            out = working;
            out.bits();
            FilterThreadWorkerReq req;
            req.name = QStringLiteral("Blur");
            req.setImages(input, out);
            runThreadWorkerYX(&req, stage, true, from, to);
            break;
        }
        }
        // A sub-worker that answers nothing leaves the stage's input.
        if (!out.isNull() && out.size() == working.size())
            working = out;
        mImageCache.add(cacheName, i, stage, working, QSize());
        resetAfter(i);
    }
    return working;
}

QImage FilterColorWorker::colorHald3dlut(const QImage &image, const QVariantMap &parameters, int progressStart,
                                         int progressEnd)
{
    // Two thirds of the progress go to building the table and the rest to applying it: a range of
    // 0 to 30 is split at 20.
    const int split = progressStart + (progressEnd - progressStart) * 2 / 3;
    QVariantMap haldParameters = parameters;
    haldParameters.insert(QStringLiteral("orgImage"), bandAddress(&image));
    // A Hald image holds a regular grid of colours, one per pixel. The passes of colorHald treat a
    // pixel by its colour alone, so running them on this image records their combined effect for
    // any picture, and their cost does not grow with the picture size. An operation that looks at
    // neighbouring pixels belongs in colorReal instead.
    const QImage hald = colorHald(Lut3D::generateHaldImage(), haldParameters, progressStart, split);
    Lut3D table;
    // If the adjusted Hald image cannot be read back as a table, the picture is returned without
    // the colour adjustments.
    if (!table.loadFromHaldimage(hald))
        return image;
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    runRows(QStringLiteral("Lut3D"), image, result, {{QStringLiteral("lut"), bandAddress(&table)}}, split, progressEnd);
    return result;
}

// ---- FilterLutWorker ----

QImage FilterLutWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                     int progressEnd)
{
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    const QVariant value = parameters.value(QStringLiteral("lutRgb"));
    Lut lut;
    // The caller supplies the table by value, either as a Lut or as something convertible to one.
    // Without a usable value the default Lut is applied and no error is reported.
    if (value.userType() == qMetaTypeId<Lut>())
        lut = value.value<Lut>();
    else if (value.isValid() && value.canConvert<Lut>())
        lut = value.value<Lut>();
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Lut");
    req.setImages(image, result);
    // The kernel expects an address under the same name "lutRgb" that carried the value above. It
    // points to the local lut, which stays alive until the run has returned.
    runThreadWorkerY(&req, {{QStringLiteral("lutRgb"), QVariant::fromValue(static_cast<void *>(&lut))}}, true,
                     progressStart, progressEnd);
    return result;
}

LV_FILTER_WORKER(FilterColorWorker);
LV_FILTER_WORKER(FilterLutWorker);
