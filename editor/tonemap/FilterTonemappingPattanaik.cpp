/*
 * Tone maps a photo in two passes: a statistics pass that measures the mean log of the gray plane,
 * and a run that condenses that number or the user's luminances into a few constants and hands
 * them, with the planes, to row kernels. The constants are worked out once per image, so the final
 * kernel needs no search over the picture. Both passes use the engine's own gray plane and
 * progress, so each prepares its image before reading gray. An abort ends either pass early.
 */
#include "FilterTonemappingEngine.h"

#include <cmath>

// The rod-and-cone adaptation model in its steady state: half-saturation
// constants and bleaching factors from two adaptation luminances, the scene's
// response range placed inside the display's, and the per-pixel response mapped
// back to a display luminance ("PattanaikTonemap").

namespace {

// The width is high minus low (0.23162928 - 0.02345078 = 0.2081785), so the three constants must
// change together.
constexpr float kPattanaikDisplayLow = 0.023450779f;
constexpr float kPattanaikDisplayHigh = 0.23162928f;
constexpr float kPattanaikDisplayWidth = 0.2081785f;
const QString kPattanaikLogMean = QStringLiteral("logmean");

// Saturating curve that runs from 0 towards 1: l equal to sigma gives exactly 0.5. Sigma must be
// above 0, or l = 0 would divide 0 by 0.
float pattanaikResponse(float l, float sigma)
{
    const float q = powf(l, 0.73f);
    return q / (q + powf(sigma, 0.73f));
}

QVariantMap pattanaikStatistics(FilterTonemappingEngine &engine, const QImage &photo, const QVariantMap &)
{
    return engine.run_hdr_pattanaik00_param(photo);
}

void pattanaikRun(FilterTonemappingEngine &engine, const QImage &src, QImage &dst, const QVariantMap &parameters,
                  const QVariantMap &statistics)
{
    // Each setting is read from the bounded map p, not from the raw parameters.
    const QVariantMap p = FilterTonemappingEngine::tonemapParamSpec(QStringLiteral("pattanaik00")).bounded(parameters);
    engine.run_hdr_pattanaik00(src, dst, p.value(QStringLiteral("gamma")).toFloat(),
                               p.value(QStringLiteral("local")).toBool(), p.value(QStringLiteral("multiplier")).toFloat(),
                               p.value(QStringLiteral("acon")).toFloat(), p.value(QStringLiteral("brod")).toFloat(),
                               p.value(QStringLiteral("autolum")).toBool(), statistics);
}

} // namespace

LV_TONEMAP_OPERATOR(FilterTonemappingEngine::Operator{"pattanaik00", true, pattanaikStatistics, pattanaikRun});

void FilterTonemappingEngine::pattanaikDisplayMapping(float xhi, float xlo, float &x, float &y, float &z)
{
    const float scale = kPattanaikDisplayWidth / (xhi - xlo);
    x = 0.0f;
    y = 1.0f;
    z = 0.0f;
    if (scale < 1.0f || scale > 1.0f) {
        if (xhi > kPattanaikDisplayHigh) {
            x = xhi;
            z = kPattanaikDisplayHigh;
        } else if (xlo < kPattanaikDisplayLow) {
            x = xlo;
            z = kPattanaikDisplayLow;
        } else {
            // The range already fits inside the display's, so the identity mapping set above
            // stands.
            return;
        }
        // Ranges wider than the display's are compressed, while narrower ones are only shifted and
        // never stretched.
        y = scale < 1.0f ? scale : 1.0f;
    }
}

FilterTonemappingEngine::PattanaikState FilterTonemappingEngine::pattanaik00State(bool local, float acon, float brod,
                                                                                  bool autolum, float logMean)
{
    PattanaikState s;
    // With local set, acon, brod, autolum and logMean are ignored, and the formulas below use the
    // luminances and bleaching factors s was constructed with.
    if (!local) {
        if (autolum) {
            // Takes back the 1e-4 that _pattanaikLogMean adds to each pixel: a uniform gray of 0.2
            // gives exp(log(0.2001)) - 0.0001 = 0.2, hence a luminance of 1. Below about -104 the
            // exponential is 0 in float anyway.
            const float e = logMean <= -104.0f ? 0.0f : expf(logMean);
            s.coneLum = s.rodLum = float(double(e) - 0.0001) * 5.0f;
        } else {
            s.coneLum = acon;
            s.rodLum = brod;
        }
        s.coneBleach = float(2.0e6 / (double(s.coneLum) + 2.0e6));
        s.rodBleach = 0.04f / (s.rodLum + 0.04f);
    }
    const float lc = s.coneLum, lr = s.rodLum;
    // k4 blends a linear term, dominant in dim scenes, with a cube root term for bright ones. At
    // lc = 1, k4 is 1/1296, fc about 0.1715 and sigmaCone about 75.3. The rod formula has the same
    // shape, with a sixth root.
    const float k = 1.0f / (5.0f * lc + 1.0f);
    const float k4 = k * k * k * k;
    const float fc = k4 * lc + 0.171f * (1.0f - k4) * (1.0f - k4) * cbrtf(lc);
    s.sigmaCone = 12.9223f * lc / fc;
    const float j = 1.0f / (50000.0f * lr + 1.0f);
    const float j2 = j * j;
    const float oneMinus = 1.0f - j2;
    const float fr = 19000.0f * j2 * lr + 0.2615f * oneMinus * oneMinus * oneMinus * oneMinus * sqrtf(cbrtf(lr));
    s.sigmaRod = 2.5874f * lr / fr;
    // No adaptation luminance above 0, or a constant without a number, leaves
    // nothing to map by.
    s.valid = lc > 0.0f && lr > 0.0f && fc > 0.0f && fr > 0.0f && std::isfinite(s.sigmaCone)
              && std::isfinite(s.sigmaRod);
    // A luminance of 0 makes the divisions above 0 / 0; comparisons with NaN are false, so such a
    // state stops here, before the responses are computed.
    if (!s.valid)
        return s;
    // The scene range spans 5 times the adaptation luminance down to 1/6.4 of it, a ratio of 32.
    const float xhi = s.coneBleach * pattanaikResponse(5.0f * lc, s.sigmaCone)
                      + s.rodBleach * pattanaikResponse(5.0f * lr, s.sigmaRod);
    const float xlo = s.coneBleach * pattanaikResponse(lc / 6.4f, s.sigmaCone)
                      + s.rodBleach * pattanaikResponse(lr / 6.4f, s.sigmaRod);
    pattanaikDisplayMapping(xhi, xlo, s.dispX, s.dispY, s.dispZ);
    return s;
}

QVariantMap FilterTonemappingEngine::run_hdr_pattanaik00_param(const QImage &image)
{
    progress.clear();
    progress.analyze({ProgressUtil::ProgressData("prepare", 1)});
    if (!run_prepare_gray(image) || isAborted())
        return QVariantMap();
    return {{kPattanaikLogMean, _pattanaikLogMean()}};
}

// The 1e-4 offset keeps the logarithm finite for black pixels; pattanaik00State subtracts the same
// amount, so both must stay equal.
float FilterTonemappingEngine::_pattanaikLogMean() const
{
    // Summed in double: a photo has tens of millions of terms.
    double sum = 0.0;
    const float *g = gray.data();
    for (qint64 i = 0; i < gray.size(); ++i)
        sum += double(logf(g[i] + 1e-4f));
    return gray.size() > 0 ? float(sum / double(gray.size())) : 0.0f;
}

void FilterTonemappingEngine::run_hdr_pattanaik00(const QImage &src, QImage &dst, float gamma, bool local,
                                                  float multiplier, float acon, float brod, bool autolum,
                                                  const QVariantMap &stats)
{
    progress.clear();
    progress.add(stageTable(Stages::Pattanaik00));
    const bool multiply = multiplier != 1.0f;
    // Drops the stage whose pass is skipped below when the multiplier is exactly 1.
    if (!multiply)
        progress.remove("multiply", false);
    progress.analyze();
    if (!run_prepare(src, gamma) || isAborted())
        return;
    if (multiply) {
        _runPlaneRows("TonemapMultiply",
                      {{QStringLiteral("red"), bandAddress(red.data())},
                       {QStringLiteral("green"), bandAddress(green.data())},
                       {QStringLiteral("blue"), bandAddress(blue.data())},
                       {QStringLiteral("width"), int(red.getCols())},
                       {QStringLiteral("multiplier"), multiplier}},
                      red.getCols(), red.getRows(), int(red.getRows()), progress.range("multiply"));
        if (isAborted())
            return;
    }
    float logMean = 0.0f;
    // A supplied mean wins over this image's own; the fallback covers an empty map, which the
    // statistics pass returns when it fails or is aborted.
    if (!local && autolum)
        logMean = stats.contains(kPattanaikLogMean) ? stats.value(kPattanaikLogMean).toFloat() : _pattanaikLogMean();
    const PattanaikState s = pattanaik00State(local, acon, brod, autolum, logMean);
    // With no usable constants the source is passed through unchanged.
    if (!s.valid) {
        dst = src;
        return;
    }
    // The kernel's brod and bcone are bleaching factors, unlike the brod argument of this method,
    // which is a rod luminance.
    _runPlaneRows("PattanaikTonemap",
                  {{QStringLiteral("red"), bandAddress(red.data())},
                   {QStringLiteral("green"), bandAddress(green.data())},
                   {QStringLiteral("blue"), bandAddress(blue.data())},
                   {QStringLiteral("gray"), bandAddress(gray.data())},
                   {QStringLiteral("width"), int(gray.getCols())},
                   {QStringLiteral("sigma_rod"), s.sigmaRod},
                   {QStringLiteral("sigma_cone"), s.sigmaCone},
                   {QStringLiteral("disp_x"), s.dispX},
                   {QStringLiteral("disp_y"), s.dispY},
                   {QStringLiteral("disp_z"), s.dispZ},
                   {QStringLiteral("dsbydw"), 5.168846f},
                   {QStringLiteral("s_d"), 0.1383108f},
                   {QStringLiteral("brod"), s.rodBleach},
                   {QStringLiteral("bcone"), s.coneBleach}},
                  gray.getCols(), gray.getRows(), int(gray.getRows()), progress.range("tonemap"));
    // dst is written only after a completed pass, so an aborted run leaves the caller's image as
    // it was.
    if (!isAborted())
        run_result(src, dst);
}
