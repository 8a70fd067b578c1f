/*
 * Registers a tone-mapping operator and holds the engine methods it runs on. A run fills the
 * engine's red, green and blue planes, converts them in place to XYZ, builds a new luminance plane
 * from the green one, scales the three planes by it and converts them back. Between the two
 * conversions the planes hold XYZ, so the steps cannot be reordered. The simple form looks the new
 * luminance up in a table; the other form first builds twenty levels of shrinking luminance and
 * picks one per pixel. An abort is checked between the steps and leaves before the result is
 * written.
 */
#include "FilterTonemappingEngine.h"

#include <algorithm>
#include <cmath>

// The operator of Ashikhmin (2002): luminance in CIE XYZ mapped through a
// perceptual capacity function, globally (the simple form) or against a local
// adaptation luminance found in a pyramid of blurred luminance (the full form),
// normalised to 0 .. 1, and the colours scaled by new over old luminance.

namespace {

constexpr int kAshikhminLevels = 20;
// The search compares level s with level 2 * s, so this must stay at most half of
// kAshikhminLevels: 10 reads level 20, the last one.
constexpr int kAshikhminSearch = 10;
// The taps add up to 1, so a blur with them keeps a constant plane constant.
const double kAshikhminTaps[5] = {0.05, 0.25, 0.4, 0.25, 0.05};

void ashikhminRun(FilterTonemappingEngine &engine, const QImage &src, QImage &dst, const QVariantMap &parameters,
                  const QVariantMap &)
{
    // Bounding again here keeps the values within the operator's table whichever caller passes
    // them.
    const QVariantMap p = FilterTonemappingEngine::tonemapParamSpec(QStringLiteral("ashikhmin")).bounded(parameters);
    engine.run_hdr_ashikhmin(src, dst, p.value(QStringLiteral("gamma")).toFloat(),
                             p.value(QStringLiteral("simple")).toBool(), p.value(QStringLiteral("lc")).toFloat(),
                             p.value(QStringLiteral("eq")).toInt());
}

// The made level of half the size of prev: the 5 x 5 blur at every second pixel,
// the taps clamped to prev; a side of 1 stays 1 (edge values).
void ashikhminHalve(const FilterTonemappingEngine::AdaptationLevel &prev, FilterTonemappingEngine::AdaptationLevel &next)
{
    // The halves round down, so 5 columns become 2 while the factor is still exactly 0.5;
    // samplePyramidLevel has to cope with positions past the last column.
    next.width = std::max(1, prev.width / 2);
    next.height = std::max(1, prev.height / 2);
    next.size = next.width * next.height;
    next.factor = prev.factor * 0.5;
    next.plane = std::make_unique<Array2D<float>>(next.width, next.height);
    // An unallocated plane leaves the level unbuilt, and the levels derived from it then stop here
    // as well.
    if (next.plane->isEmpty() || !prev.plane || prev.plane->isEmpty())
        return;
    const Array2D<float> &from = *prev.plane;
    Array2D<float> &to = *next.plane;
    for (int y = 0; y < next.height; ++y)
        for (int x = 0; x < next.width; ++x) {
            double sum = 0.0;
            for (int k = 0; k < 5; ++k) {
                const int row = std::clamp(2 * y - 2 + k, 0, prev.height - 1);
                for (int j = 0; j < 5; ++j) {
                    const int col = std::clamp(2 * x - 2 + j, 0, prev.width - 1);
                    sum += kAshikhminTaps[j] * kAshikhminTaps[k] * double(from(col, row));
                }
            }
            to(x, y) = float(sum);
        }
    // Set only once the whole plane is filled; the early return above leaves it untouched.
    next.built = 1;
}

// Level s between the made levels a (s0) and b (s1).
void ashikhminBlend(const FilterTonemappingEngine::AdaptationLevel &a, const FilterTonemappingEngine::AdaptationLevel &b,
                    int s0, int s1, FilterTonemappingEngine::AdaptationLevel &level)
{
    const double t = double(level.scaleNumber - s0) / double(s1 - s0);
    // k runs from 1 at s0 towards 0.5 at s1 and serves both as the size relative to a and as the
    // weight of a. Level 3 between 1 and 5 has t = 0.5 and k = 0.75, so a 1000 pixel wide a gives
    // 750 columns.
    const double k = 1.0 - 0.5 * t;
    level.width = std::max(1, int(a.width * k));
    level.height = std::max(1, int(a.height * k));
    level.size = level.width * level.height;
    level.factor = a.factor * k;
    level.plane = std::make_unique<Array2D<float>>(level.width, level.height);
    if (level.plane->isEmpty() || !a.plane || !b.plane || a.plane->isEmpty() || b.plane->isEmpty())
        return;
    for (int y = 0; y < level.height; ++y)
        for (int x = 0; x < level.width; ++x) {
            // Each position is traced back to the nearest lower pixel of both levels. With k =
            // 0.75, column 300 reads column 400 of a and column 200 of b, which is half as wide;
            // the minimum keeps rounding from stepping past the edge.
            const int y0 = std::min(int(y / k), a.height - 1), x0 = std::min(int(x / k), a.width - 1);
            const int y1 = std::min(int(y / (2.0 * k)), b.height - 1), x1 = std::min(int(x / (2.0 * k)), b.width - 1);
            (*level.plane)(x, y) = float(k * double((*a.plane)(x0, y0)) + (1.0 - k) * double((*b.plane)(x1, y1)));
        }
    level.built = 1;
}

} // namespace

// Flagged for the lookup image and without statistics, so the worker runs it on the identity Hald
// image and applies the outcome to the photo as a 3-D table. The luminance range is therefore that
// of the Hald image.
LV_TONEMAP_OPERATOR(FilterTonemappingEngine::Operator{"ashikhmin", true, nullptr, ashikhminRun});

void FilterTonemappingEngine::transformRGB2XYZ(const Array2D<float> *in1, const Array2D<float> *in2,
                                               const Array2D<float> *in3, Array2D<float> *out1, Array2D<float> *out2,
                                               Array2D<float> *out3, int progressStart, int progressEnd)
{
    _runColourTransform("TonemapRGB2XYZ", in1, in2, in3, out1, out2, out3, progressStart, progressEnd);
}

void FilterTonemappingEngine::transformXYZ2RGB(const Array2D<float> *in1, const Array2D<float> *in2,
                                               const Array2D<float> *in3, Array2D<float> *out1, Array2D<float> *out2,
                                               Array2D<float> *out3, int progressStart, int progressEnd)
{
    _runColourTransform("TonemapXYZ2RGB", in1, in2, in3, out1, out2, out3, progressStart, progressEnd);
}

void FilterTonemappingEngine::_runColourTransform(const char *kernel, const Array2D<float> *in1,
                                                  const Array2D<float> *in2, const Array2D<float> *in3,
                                                  Array2D<float> *out1, Array2D<float> *out2, Array2D<float> *out3,
                                                  int progressStart, int progressEnd)
{
    const Array2D<float> *planes[] = {in1, in2, in3, out1, out2, out3};
    // The first plane checked is in1 itself, so its size is read only after it is known not to be
    // null. On a mismatch nothing is written. Inputs and outputs may be the same planes, as
    // run_hdr_ashikhmin passes them.
    for (const Array2D<float> *p : planes)
        if (!p || p->isEmpty() || p->getCols() != in1->getCols() || p->getRows() != in1->getRows())
            return;
    _runPlaneRows(kernel,
                  {{QStringLiteral("in1"), bandAddress(in1->data())},
                   {QStringLiteral("in2"), bandAddress(in2->data())},
                   {QStringLiteral("in3"), bandAddress(in3->data())},
                   {QStringLiteral("out1"), bandAddress(out1->data())},
                   {QStringLiteral("out2"), bandAddress(out2->data())},
                   {QStringLiteral("out3"), bandAddress(out3->data())},
                   {QStringLiteral("width"), int(in1->getCols())},
                   {QStringLiteral("height"), int(in1->getRows())}},
                  in1->getCols(), in1->getRows(), int(in1->getRows()), qMakePair(double(progressStart), double(progressEnd)));
}

// A rising curve in four pieces: linear, logarithmic, linear, logarithmic. The constants make the
// pieces meet: at l = 1 both neighbours give about 16.563, at 7.2444 about 32.069. Changing one
// constant alone opens a jump in the tones.
float FilterTonemappingEngine::perceptualCapacity(float l)
{
    // Also keeps zero and negative luminance away from the logarithms.
    if (l <= 1e-20f)
        return 0.0f;
    if (l < 0.0034f)
        return l / 0.0014f;
    if (l < 1.0f)
        return 2.4483f + logf(l / 0.0034f) / 0.4027f;
    if (l < 7.2444f)
        return 16.563f + (l - 1.0f) / 0.4027f;
    return 32.0693f + logf(l / 7.2444f) / 0.0556f;
}

float FilterTonemappingEngine::ashikhminCapRange(float minLum, float maxLum)
{
    const float d = perceptualCapacity(maxLum) - perceptualCapacity(minLum);
    return d == 0.0f ? 0.00001f : d;
}

// The same mapping as the tm lambda of run_hdr_ashikhmin, sampled at i / 255, so entry 0 stands
// for luminance 0 and entry 255 for 1. Luminance minLum maps to 0 and maxLum to 500; entries
// outside that range fall below 0 or above 500.
std::vector<float> FilterTonemappingEngine::ashikhminSimpleTable(float minLum, float maxLum)
{
    const float capMin = perceptualCapacity(minLum);
    const float d = ashikhminCapRange(minLum, maxLum);
    std::vector<float> table(256);
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = (perceptualCapacity(float(double(i) / 255.0)) - capMin) * 500.0f / d;
    return table;
}

std::vector<FilterTonemappingEngine::AdaptationLevel> FilterTonemappingEngine::ashikhminPyramid(const Array2D<float> &y)
{
    std::vector<AdaptationLevel> levels(kAshikhminLevels);
    // Scale numbers count from 1, indexes from 0: level s is at levels[s - 1]. They are set before
    // any return because ashikhminBlend reads them.
    for (int i = 0; i < kAshikhminLevels; ++i)
        levels[size_t(i)].scaleNumber = i + 1;
    if (y.isEmpty())
        return levels;
    AdaptationLevel &first = levels[0];
    first.width = int(y.getCols());
    first.height = int(y.getRows());
    first.size = first.width * first.height;
    first.factor = 1.0;
    first.plane = std::make_unique<Array2D<float>>(y.getCols(), y.getRows());
    if (first.plane->isEmpty())
        return levels;
    std::copy(y.data(), y.data() + y.size(), first.plane->data());
    first.built = 1;
    // Levels 5, 10 and 20 are each half the one before, with factors 0.5, 0.25 and 0.125.
    const int made[] = {1, 5, 10, 20};
    for (int m = 1; m < 4; ++m)
        ashikhminHalve(levels[size_t(made[m - 1] - 1)], levels[size_t(made[m] - 1)]);
    // The levels between need both neighbours finished, so this loop must follow the halving. For
    // example, 6 to 9 are blended from 5 and 10.
    for (int m = 1; m < 4; ++m)
        for (int s = made[m - 1] + 1; s < made[m]; ++s)
            ashikhminBlend(levels[size_t(made[m - 1] - 1)], levels[size_t(made[m] - 1)], made[m - 1], made[m],
                           levels[size_t(s - 1)]);
    return levels;
}

// Takes x and y in full-size pixels and interpolates between the four nearest pixels of level s.
// At factor 0.5, x = 5 lands on 2.5, halfway between columns 2 and 3. A scale out of range or a
// level without a plane gives 0.
float FilterTonemappingEngine::samplePyramidLevel(const std::vector<AdaptationLevel> &levels, size_t x, size_t y, int s)
{
    if (s < 1 || s > int(levels.size()))
        return 0.0f;
    const AdaptationLevel &l = levels[size_t(s - 1)];
    if (!l.plane || l.plane->isEmpty())
        return 0.0f;
    const Array2D<float> &p = *l.plane;
    const float f = float(l.factor);
    const float fx = float(x) * f, fy = float(y) * f;
    const int ix = int(fx), iy = int(fy);
    const float dx = fx - float(ix), dy = fy - float(iy);
    const int ws = l.width, hs = l.height;
    if (ix < ws - 1 && iy < hs - 1)
        return float(double(p(ix, iy) * ((1.0f - dx) * (1.0f - dy))) + double(p(ix + 1, iy) * (dx * (1.0f - dy)))
                     + double(p(ix, iy + 1) * ((1.0f - dx) * dy)) + double(p(ix + 1, iy + 1) * (dx * dy)));
    // At the last row or column only one direction is left to interpolate. The index is pinned to
    // the edge because ix or iy can lie beyond it: 5 columns halved to 2 put x = 4 at column 2.
    if (iy >= hs - 1 && ix < ws - 1)
        return p(ix, hs - 1) * (1.0f - dx) + p(ix + 1, hs - 1) * dx;
    if (ix >= ws - 1 && iy < hs - 1)
        return p(ws - 1, iy) * (1.0f - dy) + p(ws - 1, iy + 1) * dy;
    return p(ws - 1, hs - 1);
}

// Widens the neighbourhood until levels s and 2 * s differ by at least the fraction lc, which
// signals an edge, and returns the luminance at that scale. With lc = 0.5, values 0.8 and 0.3 stop
// the search, as 0.5 / 0.8 is 0.625.
float FilterTonemappingEngine::ashikhminAdaptation(const std::vector<AdaptationLevel> &levels, size_t x, size_t y,
                                                   float lc, int *scale)
{
    float ls = 0.0f;
    int s = 1;
    for (; s <= kAshikhminSearch; ++s) {
        ls = samplePyramidLevel(levels, x, y, s);
        const float l2s = samplePyramidLevel(levels, x, y, 2 * s);
        // If both samples are 0 the quotient is NaN, the comparison fails and the search goes on.
        // The second condition ends it at the last scale, so s never passes the limit.
        if (std::fabs((ls - l2s) / ls) >= lc || s == kAshikhminSearch)
            break;
    }
    if (scale)
        *scale = s;
    // Callers divide by this value and by its capacity, so it must not be 0.
    return ls == 0.0f ? 0.00001f : ls;
}

void FilterTonemappingEngine::run_hdr_ashikhmin(const QImage &src, QImage &dst, float gamma, bool simple, float lc,
                                                int eq)
{
    progress.clear();
    progress.add(stageTable(Stages::Ashikhmin));
    // Stages that will not run are removed before analyze, so the others share the full progress
    // range.
    if (simple) {
        progress.remove("calc", false);
        progress.remove("function", false);
    } else {
        progress.remove("simple", false);
    }
    progress.analyze();
    if (!run_prepare(src, gamma) || isAborted())
        return;
    const qint64 w = red.getCols(), h = red.getRows();
    const QPair<double, double> toXyz = progress.range("rgb2xyz");
    // In place: from here on green is the luminance plane that the table, the pyramid and the
    // scaling read.
    transformRGB2XYZ(&red, &green, &blue, &red, &green, &blue, int(toXyz.first), int(toXyz.second));
    if (isAborted())
        return;
    Array2D<float> ld;
    if (!ld.resize(w, h))
        return;
    float avLum = 0.0f, maxLum = 0.0f, minLum = 0.0f;
    calculateLuminance(avLum, maxLum, minLum);
    if (isAborted())
        return;
    const float capMin = perceptualCapacity(minLum);
    const float d = ashikhminCapRange(minLum, maxLum);
    auto tm = [capMin, d](float v) { return (perceptualCapacity(v) - capMin) * 500.0f / d; };

    if (simple) {
        const std::vector<float> table = ashikhminSimpleTable(minLum, maxLum);
        _runPlaneRows("AshikhminSimple",
                      {{QStringLiteral("src"), bandAddress(green.data())},
                       {QStringLiteral("dst"), bandAddress(ld.data())},
                       {QStringLiteral("tmbuf"), bandAddress(table.data())},
                       {QStringLiteral("width"), int(w)}},
                      w, h, int(h), progress.range("simple"));
        if (isAborted())
            return;
    } else {
        Array2D<float> adaptation;
        if (!adaptation.resize(w, h))
            return;
        {
            progress.range("calc");
            const std::vector<AdaptationLevel> levels = ashikhminPyramid(green);
            for (qint64 y = 0; y < h; ++y) {
                for (qint64 x = 0; x < w; ++x)
                    adaptation(x, y) = ashikhminAdaptation(levels, size_t(x), size_t(y), lc, nullptr);
                if (isAborted())
                    return;
            }
        }
        progress.range("function");
        for (qint64 y = 0; y < h; ++y) {
            for (qint64 x = 0; x < w; ++x) {
                const float yv = green(x, y), la = adaptation(x, y);
                // Any equation but 2 acts as 4, so that every value is written.
                if (eq == 2) {
                    // Where a pixel equals its surroundings (yv = la), both equations give tm(la);
                    // they differ in how they carry the deviation from it.
                    ld(x, y) = tm(la) * yv / la;
                } else {
                    const float m = tm(la);
                    ld(x, y) = (yv - la) * (perceptualCapacity(m) / perceptualCapacity(la)) + m;
                }
            }
            if (isAborted())
                return;
        }
    }

    // The new luminance rescaled to 0 .. 1; without spread (a constant
    // luminance) there is nothing to scale by and the source passes through.
    const QPair<double, double> normalize = progress.range("normalize");
    const int middle = int((normalize.first + normalize.second) / 2.0);
    float lo = 0.0f, hi = 0.0f;
    getMinMax(ld.data(), int(w), int(h), lo, hi, int(normalize.first), middle);
    // Written as a negated comparison so that a NaN spread is caught too.
    if (!(hi - lo > 0.0f) || !std::isfinite(hi - lo)) {
        dst = src;
        return;
    }
    NormalizeLuminance(&ld, lo, hi, middle, int(normalize.second));
    if (isAborted())
        return;
    // The old luminance and the green output are one buffer, so a pixel's old value is gone once
    // its green is written.
    _runPlaneRows("AshikhminScale",
                  {{QStringLiteral("gray"), bandAddress(green.data())},
                   {QStringLiteral("level"), bandAddress(ld.data())},
                   {QStringLiteral("red"), bandAddress(red.data())},
                   {QStringLiteral("green"), bandAddress(green.data())},
                   {QStringLiteral("blue"), bandAddress(blue.data())},
                   {QStringLiteral("width"), int(w)},
                   {QStringLiteral("height"), int(h)}},
                  w, h, int(h), progress.range("scale"));
    if (isAborted())
        return;
    const QPair<double, double> toRgb = progress.range("xyz2rgb");
    transformXYZ2RGB(&red, &green, &blue, &red, &green, &blue, int(toRgb.first), int(toRgb.second));
    if (isAborted())
        return;
    run_result(src, dst);
}
