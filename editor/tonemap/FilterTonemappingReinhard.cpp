/*
 * Registers two tone-mapping operators with the engine and implements their passes. Each operator
 * has a statistics pass, which measures a photo and returns its figures as a variant map, and a
 * run, which takes those figures or, given an empty map, measures its own source. Both passes
 * bound the user's parameters through the same specification, so they work from the same values. A
 * run fills the engine's red, green, blue and gray planes, changes the colour planes in place and
 * normally ends with run_result, which writes the output. The planes and the progress table are
 * members, so passes on one engine must not overlap.
 */
#include "FilterTonemappingEngine.h"

#include <cmath>
#include <vector>

// The photoreceptor operator of 2005 (each channel adapted between its own value,
// the pixel's luminance and the image's means) and the photographic operator of
// 2002 (the luminance scaled to a key and compressed by L (1 + L / Lmax²) / (1 + L)).

namespace {

// Key of the nested luminance map, which sits beside cav0 to cav2 in the statistics of the 2005
// operator.
const QString kReinhardProp = QStringLiteral("prop");

// ln(i / 255 + 0.00001) in double precision, the offset taken as a float.
std::vector<float> reinhardLogTable()
{
    // The offset keeps entry 0 finite: ln(0.00001) is about -11.51, where ln(0) would be minus
    // infinity and would swamp any sum it entered. Entry 255 comes to about 0.00001.
    std::vector<float> table(256);
    const double offset = double(0.00001f);
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = float(std::log(double(i) / 255.0 + offset));
    return table;
}

QVariantMap reinhardPropMap(const LuminanceProperties &p)
{
    return {{QStringLiteral("max"), p.max},
            {QStringLiteral("min"), p.min},
            {QStringLiteral("adaptedAverage"), p.adaptedAverage},
            {QStringLiteral("average"), p.average},
            {QStringLiteral("imageKey"), p.imageKey},
            {QStringLiteral("imageContrast"), p.imageContrast},
            {QStringLiteral("imageBrightness"), p.imageBrightness}};
}

// Inverse of reinhardPropMap, so both must use the same keys: a key missing from the map gives an
// invalid variant, which toFloat turns into 0 without any error.
LuminanceProperties reinhardProp(const QVariantMap &m)
{
    LuminanceProperties p;
    p.max = m.value(QStringLiteral("max")).toFloat();
    p.min = m.value(QStringLiteral("min")).toFloat();
    p.adaptedAverage = m.value(QStringLiteral("adaptedAverage")).toFloat();
    p.average = m.value(QStringLiteral("average")).toFloat();
    p.imageKey = m.value(QStringLiteral("imageKey")).toFloat();
    p.imageContrast = m.value(QStringLiteral("imageContrast")).toFloat();
    p.imageBrightness = m.value(QStringLiteral("imageBrightness")).toFloat();
    return p;
}

float reinhardValue(const QVariantMap &p, const char *key)
{
    return p.value(QString::fromLatin1(key)).toFloat();
}

QVariantMap reinhard05Statistics(FilterTonemappingEngine &engine, const QImage &photo, const QVariantMap &parameters)
{
    const QVariantMap p = FilterTonemappingEngine::tonemapParamSpec(QStringLiteral("reinhard05")).bounded(parameters);
    return engine.run_hdr_reinhard05_params(photo, reinhardValue(p, "gamma"), reinhardValue(p, "brightness"));
}

void reinhard05Run(FilterTonemappingEngine &engine, const QImage &src, QImage &dst, const QVariantMap &parameters,
                   const QVariantMap &statistics)
{
    const QVariantMap p = FilterTonemappingEngine::tonemapParamSpec(QStringLiteral("reinhard05")).bounded(parameters);
    engine.run_hdr_reinhard05(src, dst, reinhardValue(p, "gamma"), reinhardValue(p, "brightness"),
                              reinhardValue(p, "chadapt"), reinhardValue(p, "liadapt"), statistics);
}

QVariantMap reinhard02Statistics(FilterTonemappingEngine &engine, const QImage &photo, const QVariantMap &parameters)
{
    // Only the key is needed here, because the gray plane of this statistics pass is prepared
    // without a gamma.
    const QVariantMap p = FilterTonemappingEngine::tonemapParamSpec(QStringLiteral("reinhard02")).bounded(parameters);
    return engine.run_hdr_reinhard02_param(photo, reinhardValue(p, "key"));
}

void reinhard02Run(FilterTonemappingEngine &engine, const QImage &src, QImage &dst, const QVariantMap &parameters,
                   const QVariantMap &statistics)
{
    const QVariantMap p = FilterTonemappingEngine::tonemapParamSpec(QStringLiteral("reinhard02")).bounded(parameters);
    engine.run_hdr_reinhard02(src, dst, reinhardValue(p, "gamma"), reinhardValue(p, "key"), reinhardValue(p, "phi"),
                              p.value(QStringLiteral("num")).toInt(), p.value(QStringLiteral("low")).toInt(),
                              p.value(QStringLiteral("high")).toInt(), p.value(QStringLiteral("usescale")).toBool(),
                              statistics);
}

} // namespace

// The names repeat the strings handed to tonemapParamSpec above, so a rename has to change both.
LV_TONEMAP_OPERATOR(FilterTonemappingEngine::Operator{"reinhard05", true, reinhard05Statistics, reinhard05Run});
LV_TONEMAP_OPERATOR(FilterTonemappingEngine::Operator{"reinhard02", true, reinhard02Statistics, reinhard02Run});

QVariantMap FilterTonemappingEngine::run_hdr_reinhard05_params(const QImage &image, float gamma, float brightness)
{
    progress.clear();
    progress.analyze(stageTable(Stages::Reinhard05Params));
    // Has to come first: the colour means are taken from red, green and blue, the luminance
    // figures from gray.
    run_prepare(image, gamma);
    float avg[3] = {0.0f, 0.0f, 0.0f};
    computeAverage(red, green, blue, avg);
    LuminanceProperties p;
    computeLuminanceProperties(&p, brightness);
    // run_hdr_reinhard05 reads back exactly this layout. The map always has entries, so the run
    // recognises it as supplied.
    return {{QStringLiteral("cav0"), avg[0]},
            {QStringLiteral("cav1"), avg[1]},
            {QStringLiteral("cav2"), avg[2]},
            {kReinhardProp, reinhardPropMap(p)}};
}

void FilterTonemappingEngine::run_hdr_reinhard05(const QImage &in, QImage &out, float gamma, float brightness,
                                                 float chadapt, float liadapt, const QVariantMap &stats)
{
    const bool supplied = !stats.isEmpty();
    progress.clear();
    progress.analyze(stageTable(Stages::Reinhard05));
    // When the planes cannot be allocated, run_prepare clears them; the steps below then stop at
    // their own size checks and out stays as it was.
    run_prepare(in, gamma);
    float avg[3] = {0.0f, 0.0f, 0.0f};
    LuminanceProperties p;
    if (supplied) {
        avg[0] = stats.value(QStringLiteral("cav0")).toFloat();
        avg[1] = stats.value(QStringLiteral("cav1")).toFloat();
        avg[2] = stats.value(QStringLiteral("cav2")).toFloat();
        // The brightness factor comes with the statistics as well, since transformChannel takes
        // imageBrightness from p. Statistics measured with a brightness of 1 bring exp(-1), about
        // 0.368, whatever the argument of this run is.
        p = reinhardProp(stats.value(kReinhardProp).toMap());
    } else {
        computeAverage(red, green, blue, avg);
        computeLuminanceProperties(&p, brightness);
    }
    // The range starts inverted, with the largest finite float as min and the smallest positive
    // normal one as max. If transformChannel returns early, max - min is negative and
    // normalizeChannel leaves the planes alone.
    float min = 3.4028235e38f, max = 1.1754944e-38f;
    Reinhard05Params params;
    params.brightness = brightness;
    params.chadapt = chadapt;
    params.liadapt = liadapt;
    transformChannel(avg, min, max, &params, &p);
    if (supplied)
        normalizeChannel(min, max);
    run_result(in, out);
}

QVariantMap FilterTonemappingEngine::run_hdr_reinhard02_param(const QImage &image, float key)
{
    progress.clear();
    progress.analyze(stageTable(Stages::Reinhard02Param));
    // Every failure or abort in this pass returns an empty map, which the run reads as no
    // statistics, so partial figures are not handed on.
    if (!run_prepare_gray(image) || isAborted())
        return QVariantMap();
    Array2D<float> level;
    if (!level.resize(gray.getCols(), gray.getRows()))
        return QVariantMap();
    const float logavg = _reinhardLogAverage(level);
    if (isAborted())
        return QVariantMap();
    _reinhardScaleLevel(level, logavg, key);
    if (isAborted())
        return QVariantMap();
    // Measured after the scaling, so the value depends on the key: statistics taken with one key
    // do not fit a run with another.
    const float maxval = getMaxValue(level);
    return {{QStringLiteral("logavg"), logavg}, {QStringLiteral("maxval"), maxval}};
}

void FilterTonemappingEngine::run_hdr_reinhard02(const QImage &in, QImage &out, float gamma, float key, float phi,
                                                 int num, int low, int high, bool usescale, const QVariantMap &stats)
{
    // The scale-space settings are accepted for the table's sake; the local
    // variant is not built.
    Q_UNUSED(phi);
    Q_UNUSED(num);
    Q_UNUSED(low);
    Q_UNUSED(high);
    Q_UNUSED(usescale);
    const bool supplied = !stats.isEmpty();
    progress.clear();
    progress.analyze(stageTable(Stages::Reinhard02));
    if (!run_prepare(in, gamma) || isAborted())
        return;
    Array2D<float> level;
    if (!level.resize(gray.getCols(), gray.getRows()))
        return;
    // Also fills the level plane with the gray values, so it runs with statistics too.
    float logavg = _reinhardLogAverage(level);
    // The photo's average replaces the one just measured, so that a source with other content,
    // such as a crop, is scaled like the whole photo.
    if (supplied)
        logavg = stats.value(QStringLiteral("logavg")).toFloat();
    if (isAborted())
        return;
    _reinhardScaleLevel(level, logavg, key);
    if (isAborted())
        return;
    const float maxval = supplied ? stats.value(QStringLiteral("maxval")).toFloat() : getMaxValue(level);
    // Squared once here for the formula's Lmax². With a maxval of 3, lmax is 9 and L = 3 gives 3 ×
    // (1 + 3 / 9) / 4 = 1, so the largest value lands on white. The negated comparisons below also
    // catch a NaN, and the finite test catches a square that overflows, as 1e20 does.
    const float lmax = maxval * maxval;
    // Nothing to compress by (a black or keyless source, or no number): the
    // source passes through.
    if (!(lmax > 0.0f) || !std::isfinite(lmax) || !(logavg > 0.0f) || !std::isfinite(logavg)) {
        // Shares the source's pixels and keeps its format; run_result is skipped.
        out = in;
        return;
    }
    _runPlaneRows("ReinhardTonemap",
                  {{QStringLiteral("level"), bandAddress(level.data())},
                   {QStringLiteral("lmax"), lmax},
                   {QStringLiteral("width"), int(level.getCols())}},
                  level.getCols(), level.getRows(), int(level.getRows()), progress.range("tonemap"));
    if (isAborted())
        return;
    // run_result reads only the colour planes, so the compressed level has to be carried into them
    // first.
    scaleProcess(level);
    if (!isAborted())
        run_result(in, out);
}

// The exponential of the mean logarithm, a geometric mean that a few very bright pixels move less
// than they would a plain mean. After an abort the sum may be partial, so callers test isAborted
// before using the value.
float FilterTonemappingEngine::_reinhardLogAverage(Array2D<float> &level)
{
    const std::vector<float> logbuf = reinhardLogTable();
    float sum = 0.0f;
    _runPlaneRows("ReinhardLogavg",
                  {{QStringLiteral("level"), bandAddress(level.data())},
                   {QStringLiteral("gray"), bandAddress(gray.data())},
                   {QStringLiteral("sum"), bandAddress(&sum)},
                   {QStringLiteral("logbuf"), bandAddress(logbuf.data())},
                   {QStringLiteral("width"), int(gray.getCols())}},
                  gray.getCols(), gray.getRows(), int(gray.getRows()), progress.range("logavg"));
    return expf(sum / float(gray.size()));
}

void FilterTonemappingEngine::_reinhardScaleLevel(Array2D<float> &level, float logavg, float key)
{
    // A logavg of 0.2 gives a factor of 5. A logavg of 0 gives an infinite factor, which
    // run_hdr_reinhard02 catches afterwards by testing logavg itself.
    _runPlaneRows("ReinhardScalemid",
                  {{QStringLiteral("level"), bandAddress(level.data())},
                   {QStringLiteral("scalefactor"), 1.0 / double(logavg)},
                   {QStringLiteral("key"), key},
                   {QStringLiteral("width"), int(level.getCols())}},
                  level.getCols(), level.getRows(), int(level.getRows()), progress.range("scalemid"));
}
