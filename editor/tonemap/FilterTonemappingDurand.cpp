/*
 * Runs the "durand" operator through a fixed chain of passes: intensity, logarithm, blur,
 * percentile range, compression and result, where a pass relies on the plane or number left by an
 * earlier one. Failed preparation, allocation or blur and a base without spread hand the source
 * back as the output, while an abort noticed between passes returns without assigning it. The blur
 * and the percentile search take their planes and progress ranges from the caller, so they can be
 * used apart from this operator.
 */
#include "FilterTonemappingEngine.h"

#include "TonemapBilateralBody.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

// The bilateral-filter operator: the log intensity is split into a base layer,
// blurred without crossing edges, and the detail above it; only the base is
// compressed before detail and colour are put back. Also the float bilateral
// filter it blurs with and the percentile range of a plane, which the
// gradient-domain operator shares.

namespace {

constexpr float kDurandNoPositive = 1e10f;
// Range weights per channel over the value span.
constexpr int kBilateralBins = 4096;
constexpr int kPercentileBins = 65536;

// One and a half sigmas, rounded, and at least 1: a sigma of 2 gives 3, one of 0.2 gives 1. The
// border width and the tap offsets both rest on this figure, which keeps a tap inside the padded
// plane.
int bilateralRadius(float spatialSigma)
{
    return std::max(int(1.5f * spatialSigma + 0.5f), 1);
}

void durandRun(FilterTonemappingEngine &engine, const QImage &src, QImage &dst, const QVariantMap &parameters,
               const QVariantMap &)
{
    const QVariantMap p = FilterTonemappingEngine::tonemapParamSpec(QStringLiteral("durand")).bounded(parameters);
    engine.run_hdr_durand(src, dst, p.value(QStringLiteral("gamma")).toFloat(),
                          p.value(QStringLiteral("sigmas")).toFloat(), p.value(QStringLiteral("sigmar")).toFloat(),
                          p.value(QStringLiteral("contrast")).toFloat());
}

} // namespace

LV_TONEMAP_OPERATOR(FilterTonemappingEngine::Operator{"durand", false, nullptr, durandRun});

void FilterTonemappingEngine::run_hdr_durand(const QImage &source, QImage &out, float gamma, float sigmas,
                                             float sigmar, float contrast)
{
    progress.clear();
    progress.analyze(stageTable(Stages::Durand));
    if (!run_prepare(source, gamma)) {
        out = source;
        return;
    }
    if (isAborted())
        return;
    const qint64 w = red.getCols(), h = red.getRows();
    Array2D<float> logI, base;
    if (!logI.resize(w, h) || !base.resize(w, h)) {
        out = source;
        return;
    }

    float minpos = kDurandNoPositive;
    QVariantMap keys = {
        {QStringLiteral("dst"), bandAddress(logI.data())},  {QStringLiteral("red"), bandAddress(red.data())},
        {QStringLiteral("green"), bandAddress(green.data())}, {QStringLiteral("blue"), bandAddress(blue.data())},
        {QStringLiteral("minpos"), bandAddress(&minpos)},    {QStringLiteral("width"), int(w)},
        {QStringLiteral("height"), int(h)},
    };
    _runPlaneRows("DurandIntensity", keys, w, h, int(h), progress.range("intensity"));
    if (isAborted())
        return;
    // Replaces the address under the same key by the number now stored there. The log pass runs
    // over the same planes, with logI as "dst" again.
    keys.insert(QStringLiteral("minpos"), minpos);
    _runPlaneRows("DurandLog", keys, w, h, int(h), progress.range("logval"));
    if (isAborted())
        return;

    const QPair<double, double> blur = progress.range("blur");
    if (!bilateralFilter(&logI, &base, sigmas, sigmar, int(blur.first), int(blur.second))) {
        out = source;
        return;
    }
    if (isAborted())
        return;
    float minb = 0.0f, maxb = 0.0f;
    const QPair<double, double> minmax = progress.range("minmax");
    // Leaving out 1% at either end keeps a few extreme pixels from setting the range. If the
    // search gives up for lack of memory, both bounds stay 0 and the spread test below returns the
    // source.
    findMinMaxPercentile(base.data(), int(w), int(h), 0.01f, minb, 0.99f, maxb, int(minmax.first),
                         int(minmax.second));
    if (isAborted())
        return;
    // A base without spread (a uniform picture) has no range to compress.
    const float cf = contrast / (maxb - minb);
    // Testing after the division is enough, as a zero spread gives an infinity or no number in
    // floating point. With contrast 5 and a base from -2 to 8, cf is 5 / 10 = 0.5.
    if (!(maxb - minb > 0.0f) || !std::isfinite(cf) || !std::isfinite(minb)) {
        out = source;
        return;
    }

    const QVariantMap apply = {
        {QStringLiteral("input"), bandAddress(logI.data())}, {QStringLiteral("base"), bandAddress(base.data())},
        {QStringLiteral("red"), bandAddress(red.data())},    {QStringLiteral("green"), bandAddress(green.data())},
        {QStringLiteral("blue"), bandAddress(blue.data())},  {QStringLiteral("cf"), cf},
        {QStringLiteral("minb"), minb},                      {QStringLiteral("width"), int(w)},
        {QStringLiteral("height"), int(h)},
    };
    _runPlaneRows("DurandApply", apply, w, h, int(h), progress.range("apply"));
    if (isAborted())
        return;
    run_result(source, out);
}

// Returns false for missing, empty, identical or differently sized planes and when OpenCV or an
// allocation throws. True does not prove that the blur ran to its end: an abort is not looked at
// here, so the caller checks isAborted() afterwards.
bool FilterTonemappingEngine::bilateralFilter(Array2D<float> *src, Array2D<float> *dst, float rangeSigma,
                                              float spatialSigma, int progressStart, int progressEnd)
{
    if (!src || !dst || src->isEmpty() || src == dst || dst->getCols() != src->getCols()
        || dst->getRows() != src->getRows())
        return false;
    ProgressUtil::ProgressHelper tracker(progressStart, progressEnd);
    tracker.add("minmax", 15);
    tracker.add("border", 12);
    tracker.add("patch", 10);
    tracker.add("blur", 93);
    tracker.analyze();

    const int width = int(src->getCols()), height = int(src->getRows());
    constexpr int cn = 1;
    // Both sigmas end up squared in a divisor, so zero and negative values become 1.
    if (rangeSigma <= 0.0f)
        rangeSigma = 1.0f;
    if (spatialSigma <= 0.0f)
        spatialSigma = 1.0f;
    const int radius = bilateralRadius(spatialSigma);

    float lo = 0.0f, hi = 0.0f;
    const QPair<double, double> minmax = tracker.range("minmax");
    getMinMax(src->data(), width, height, lo, hi, int(minmax.first), int(minmax.second));
    // A span of zero would make the lookup scale below infinite. A flat plane also blurs to
    // itself, so a copy is the full answer.
    if (std::fabs(lo - hi) < FLT_EPSILON) {
        std::copy(src->data(), src->data() + src->size(), dst->data());
        return true;
    }

    try {
        const cv::Mat in(height, width, CV_32FC1, src->data(), size_t(width) * sizeof(float));
        cv::Mat bordered;
        // Mirrors around the edge pixel without doubling it: a b c d with radius 2 becomes c b a b
        // c d c b. Taps near an edge then have real values to read.
        cv::copyMakeBorder(in, bordered, radius, radius, radius, radius, cv::BORDER_REFLECT_101);
        progressChanged(int(tracker.range("border").second));
        // A NaN would spread through the weighted sums into neighbouring pixels. The patch goes
        // into the padded copy, so the source plane keeps its own values.
        cv::patchNaNs(bordered, -5.0 * double(rangeSigma));
        progressChanged(int(tracker.range("patch").second));

        const qint64 stride = qint64(bordered.step / sizeof(float));
        std::vector<float> spatial;
        std::vector<int> offsets;
        bilateralTaps(spatialSigma, stride, spatial, offsets);
        const double colourCoeff = -0.5 / (double(rangeSigma) * double(rangeSigma));

        const int bins = kBilateralBins * cn;
        const float scale = float(bins) / ((hi - lo) * float(cn));
        // A difference between two pixels times scale is the index: with a span of 8, scale is 512
        // and a difference of 0.5 lands on entry 256. The full span lands on 4096; the two extra
        // entries cover it and one neighbour beyond.
        std::vector<float> colour(size_t(bins) + 2, 0.0f);
        float last = 1.0f;
        // Once a weight underflows to 0, the remaining entries can keep their initial 0.
        for (int k = 0; k < bins + 2 && last > 0.0f; ++k) {
            const double v = double(float(k) / scale);
            colour[size_t(k)] = float(std::exp(v * v * colourCoeff));
            last = colour[size_t(k)];
        }

        // Holds bare pointers into bordered, spatial, offsets and colour, so these have to outlive
        // the row pass. The padded pointer marks the corner of the border; the first picture pixel
        // lies radius rows down and radius columns in.
        TonemapBilateralBody body;
        body.channels = cn;
        body.radius = radius;
        body.taps = int(offsets.size());
        body.tapOffsets = offsets.data();
        body.padded = bordered.ptr<float>(0);
        body.paddedStride = stride;
        body.destination = dst->data();
        body.destinationStride = width;
        body.width = width;
        body.height = height;
        body.spatialWeights = spatial.data();
        body.colourWeights = colour.data();
        body.colourEntries = int(colour.size());
        body.lookupScale = scale;
        _runPlaneRows("TonemapBilateral", {{QStringLiteral("invoker"), bandAddress(&body)}}, width, height, height,
                      tracker.range("blur"));
    } catch (const cv::Exception &) {
        return false;
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

int FilterTonemappingEngine::bilateralTaps(float spatialSigma, qint64 stride, std::vector<float> &weights,
                                           std::vector<int> &offsets)
{
    if (spatialSigma <= 0.0f)
        spatialSigma = 1.0f;
    const int radius = bilateralRadius(spatialSigma);
    const double spaceCoeff = -0.5 / (double(spatialSigma) * double(spatialSigma));
    weights.clear();
    offsets.clear();
    for (int i = -radius; i <= radius; ++i) {
        for (int j = -radius; j <= radius; ++j) {
            const double d = std::sqrt(double(i) * i + double(j) * j);
            // Drops the corners of the square and leaves a round window: radius 1 keeps 5 of 9
            // taps, with offsets -10, -1, 0, 1 and 10 for a stride of 10.
            if (d > radius)
                continue;
            weights.push_back(float(std::exp(d * d * spaceCoeff)));
            offsets.push_back(int(i * stride + j));
        }
    }
    return radius;
}

// Counts pixels into a histogram and walks it once, upward: first to low, then on from there to
// high. lowFraction must therefore not exceed highFraction. On missing data or a failed
// allocation, low and high keep the values the caller gave them.
void FilterTonemappingEngine::findMinMaxPercentile(const float *data, int width, int height, float lowFraction,
                                                   float &low, float highFraction, float &high, int progressStart,
                                                   int progressEnd)
{
    if (!data || width <= 0 || height <= 0)
        return;
    ProgressUtil::ProgressHelper tracker(progressStart, progressEnd);
    tracker.add("minmax", 10);
    tracker.add("hist", 10);
    tracker.analyze();
    const qint64 n = qint64(width) * height;
    float mn = 0.0f, mx = 0.0f;
    const QPair<double, double> minmax = tracker.range("minmax");
    getMinMax(const_cast<float *>(data), width, height, mn, mx, int(minmax.first), int(minmax.second));
    if (mx - mn == 0.0f) {
        low = high = mn;
        return;
    }
    tracker.range("hist");
    const int nb = int(std::min<qint64>(n, kPercentileBins));
    std::vector<uint32_t> hist;
    try {
        hist.assign(size_t(nb), 0u);
    } catch (const std::bad_alloc &) {
        return;
    }
    // nb - 1 rather than nb puts the largest value into the last bin instead of one past it.
    const float scale = float(nb - 1) / (mx - mn);
    for (qint64 i = 0; i < n; ++i) {
        const float at = (data[i] - mn) * scale;
        // A value outside the measured span (no number) counts nowhere.
        if (!(at >= 0.0f) || !(at < float(nb)))
            continue;
        ++hist[size_t(int(at) % kPercentileBins)];
    }

    uint64_t count = 0;
    int next = 0;
    const float m = lowFraction * float(n);
    if (m <= 0.0f) {
        low = mn;
    } else {
        while (next < nb) {
            count += hist[size_t(next)];
            ++next;
            if (m <= float(count))
                break;
        }
        const int i = next - 1;
        const float prev = float(count - hist[size_t(i)]);
        const float c = float(count);
        // Interpolates inside the bin where the count crosses m. If bin 7 lifts the count from 90
        // to 110 and m is 100, position is (7 * 10 + 8 * 10) / 20 = 7.5.
        const float position = c > prev ? (float(i) * (c - m) + float(i + 1) * (m - prev)) / (c - prev) : float(i + 1);
        low = position / scale + mn;
    }

    const float t = highFraction * float(n);
    // Skipped when the count that gave low already reaches t; high then comes from that same bin.
    while (t > float(count) && next < nb) {
        count += hist[size_t(next)];
        ++next;
    }
    const int u = next;
    // Happens when both fractions are zero or less, so that no bin has been counted.
    if (u == 0) {
        high = mn;
        return;
    }
    const float prev = float(count - hist[size_t(u - 1)]);
    const float c = float(count);
    const float position = c > prev ? (float(u - 1) * (c - t) + float(u) * (t - prev)) / (c - prev) : float(u);
    high = mn + position / scale;
}
