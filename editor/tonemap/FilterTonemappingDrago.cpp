/*
 * Registers the operator "drago" and carries a picture from bounded parameters to the finished
 * result. The gray plane left by run_prepare, together with its average and largest value, yields
 * a new level plane, which goes through scaleProcess before run_result writes the output. Those
 * figures can be measured beforehand by the statistics step and passed in as a map; without them
 * the run measures for itself. The row passes receive bare plane addresses, so the planes have to
 * stay alive until the rows are done.
 */
#include "FilterTonemappingEngine.h"

#include <cmath>

// The adaptive logarithmic mapping: luminance compressed by a logarithm whose
// base runs from 2 (black) to 10 (the brightest pixel), steered by the bias; and
// the luminance normalisation by a plane's extremes.

namespace {

// Below this a bias would make the base's exponent infinite, and the brightest
// pixel (0 × infinity) would turn black.
constexpr float kDragoLeastBias = 0.01f;

QVariantMap dragoStatistics(FilterTonemappingEngine &engine, const QImage &photo, const QVariantMap &)
{
    return engine.run_hdr_drago_param(photo);
}

void dragoRun(FilterTonemappingEngine &engine, const QImage &src, QImage &dst, const QVariantMap &parameters,
              const QVariantMap &statistics)
{
    const QVariantMap p = FilterTonemappingEngine::tonemapParamSpec(QStringLiteral("drago")).bounded(parameters);
    engine.run_hdr_drago(src, dst, p.value(QStringLiteral("gamma")).toFloat(),
                         p.value(QStringLiteral("bias")).toFloat(), statistics);
}

} // namespace

LV_TONEMAP_OPERATOR(FilterTonemappingEngine::Operator{"drago", true, dragoStatistics, dragoRun});

// An empty map means failure or abort. run_hdr_drago reads an empty map as no statistics and then
// measures the picture itself.
QVariantMap FilterTonemappingEngine::run_hdr_drago_param(const QImage &image)
{
    progress.clear();
    progress.analyze(stageTable(Stages::DragoParam));
    if (!run_prepare_gray(image) || isAborted())
        return QVariantMap();
    float av = 0.0f, max = 0.0f, min = 0.0f;
    calculateLuminance(av, max, min);
    if (isAborted())
        return QVariantMap();
    return {{QStringLiteral("av"), av}, {QStringLiteral("max"), max}, {QStringLiteral("min"), min}};
}

void FilterTonemappingEngine::run_hdr_drago(const QImage &in, QImage &out, float gamma, float bias,
                                            const QVariantMap &stats)
{
    const bool supplied = !stats.isEmpty();
    progress.clear();
    progress.add(stageTable(Stages::Drago));
    // Taken out before analyze(), so that no share of the bar is kept for a pass that will not
    // run: its weight is 77 of 432.
    if (supplied)
        progress.remove("luminance", false);
    progress.analyze();

    if (!run_prepare(in, gamma) || isAborted())
        return;
    float av = 0.0f, max = 0.0f, min = 0.0f;
    if (supplied) {
        // A missing "max" or "av" reads as 0, which the check below answers with a plain copy of
        // the source.
        max = stats.value(QStringLiteral("max")).toFloat();
        min = stats.value(QStringLiteral("min")).toFloat();
        av = stats.value(QStringLiteral("av")).toFloat();
    } else {
        calculateLuminance(av, max, min);
    }
    Q_UNUSED(min);
    if (isAborted())
        return;
    // A black source (largest gray 0, so a divider of 0) has nothing to map.
    if (!(max > 0.0f) || !(av > 0.0f) || !std::isfinite(max) || !std::isfinite(av)) {
        out = in;
        return;
    }
    // The negated comparison also raises a bias that is no number to the limit.
    if (!(bias >= kDragoLeastBias))
        bias = kDragoLeastBias;

    Array2D<float> level;
    if (!level.resize(gray.getCols(), gray.getRows()))
        return;
    const float d = max / av;
    const float divider = log10f(1.0f + d);
    // The divisor is ln(0.5), so this is the exponent that turns 0.5 into the bias: a bias of 0.5
    // gives 1, the default 0.85 about 0.234 and the least bias 0.01 about 6.64.
    const float biasp = logf(bias) / -0.693147f;
    const float logmaxlum = logf(d);
    const QVariantMap keys = {
        {QStringLiteral("gray"), bandAddress(gray.data())}, {QStringLiteral("level"), bandAddress(level.data())},
        {QStringLiteral("width"), int(gray.getCols())},     {QStringLiteral("avlum"), av},
        {QStringLiteral("biasp"), biasp},                   {QStringLiteral("divider"), divider},
        {QStringLiteral("logmaxlum"), logmaxlum},
    };
    _runPlaneRows("DragoLevel", keys, gray.getCols(), gray.getRows(), int(gray.getRows()), progress.range("level"));
    if (isAborted())
        return;
    scaleProcess(level);
    if (isAborted())
        return;
    run_result(in, out);
}

// Measures the plane's extremes and hands them to the other overload, with equal weights for both
// passes in the caller's progress range.
void FilterTonemappingEngine::NormalizeLuminance(Array2D<float> *plane, int progressStart, int progressEnd)
{
    if (!plane || plane->isEmpty())
        return;
    ProgressUtil::ProgressHelper tracker(progressStart, progressEnd);
    tracker.add("minmax", 10);
    tracker.add("normalize", 10);
    tracker.analyze();
    float minlum = 0.0f, maxlum = 0.0f;
    const QPair<double, double> minmax = tracker.range("minmax");
    getMinMax(plane->data(), int(plane->getCols()), int(plane->getRows()), minlum, maxlum, int(minmax.first),
              int(minmax.second));
    const QPair<double, double> normalize = tracker.range("normalize");
    NormalizeLuminance(plane, minlum, maxlum, int(normalize.first), int(normalize.second));
}

// Works in place: the plane's own address is the one given to the rows. Bounds that are no number
// fail the spread test too and leave the plane untouched.
void FilterTonemappingEngine::NormalizeLuminance(Array2D<float> *plane, float minlum, float maxlum,
                                                 int progressStart, int progressEnd)
{
    // A plane without spread stays as it is.
    if (!plane || plane->isEmpty() || !(maxlum - minlum > 0.0f))
        return;
    const QVariantMap keys = {
        {QStringLiteral("gray"), bandAddress(plane->data())},
        {QStringLiteral("minlum"), minlum},
        {QStringLiteral("maxlum"), maxlum},
        {QStringLiteral("width"), int(plane->getCols())},
    };
    _runPlaneRows("TonemapNormalizeLum", keys, plane->getCols(), plane->getRows(), int(plane->getRows()),
                  qMakePair(double(progressStart), double(progressEnd)));
}
