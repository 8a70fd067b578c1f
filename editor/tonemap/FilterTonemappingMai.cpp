/*
 * Registers the "mai" operator, which maps the three colour planes through one curve built from a
 * histogram. run_hdr_mai_param gathers that histogram ahead of time as statistics, and run_hdr_mai
 * either takes it from there or gathers its own. Both use maiLogTable, _maiLogLuminance and
 * maiHistogram; maiCurveNodes and maiResample then turn the counts into the table that the last
 * kernel applies. The engine's gray plane has to be prepared before _maiLogLuminance runs.
 */
#include "FilterTonemappingEngine.h"

#include <algorithm>
#include <cmath>

// The global curve after Mai et al.: a histogram of the base-10 log luminance in
// 150 bins of 0.1 from -6, slopes proportional to the cube root of each bin's
// probability, integrated into a curve from 0 to 1 and sampled into a table of
// 256 entries that every colour channel goes through.

namespace {

constexpr int kMaiBins = 150;
// Cancels out of the curve, as maiCurveNodes both divides and multiplies by it. maiHistogram and
// maiResample write the bin width out themselves, so a new width has to be set there too.
constexpr double kMaiStep = 0.10000000149011612; // the float 0.1
const QString kMaiHistogram = QStringLiteral("histogram");

QVariantMap maiStatistics(FilterTonemappingEngine &engine, const QImage &photo, const QVariantMap &)
{
    return engine.run_hdr_mai_param(photo);
}

void maiRun(FilterTonemappingEngine &engine, const QImage &src, QImage &dst, const QVariantMap &parameters,
            const QVariantMap &statistics)
{
    const QVariantMap p = FilterTonemappingEngine::tonemapParamSpec(QStringLiteral("mai")).bounded(parameters);
    engine.run_hdr_mai(src, dst, p.value(QStringLiteral("gamma")).toFloat(), statistics);
}

} // namespace

LV_TONEMAP_OPERATOR(FilterTonemappingEngine::Operator{"mai", true, maiStatistics, maiRun});

std::vector<float> FilterTonemappingEngine::maiLogTable()
{
    // Holds log10(i / 255): -5 at entry 0, where the floor of 1e-5 avoids the logarithm of 0,
    // about -2.41 at entry 1 and 0 at entry 255.
    std::vector<float> table(256);
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = log10f(std::max(float(double(i) / 255.0), 1e-5f));
    return table;
}

std::vector<int> FilterTonemappingEngine::maiHistogram(const float *logLuminance, qint64 count)
{
    std::vector<int> histogram(kMaiBins, 0);
    for (qint64 i = 0; logLuminance && i < count; ++i) {
        // A value of -2.35 gives 36.5 and lands in bin 36. The range is tested on the float,
        // before the conversion, because NaN fails the test and a value too large for an int must
        // not be converted.
        const float b = (logLuminance[i] + 6.0f) / 0.1f;
        // Truncated towards zero; values outside the bins are not counted.
        if (b >= 0.0f && b < float(kMaiBins)) {
            const int bin = int(b);
            if (bin < kMaiBins)
                ++histogram[size_t(bin)];
        }
    }
    return histogram;
}

std::vector<double> FilterTonemappingEngine::maiCurveNodes(const std::vector<int> &histogram)
{
    std::vector<double> nodes(kMaiBins, 0.0);
    double count = 0.0;
    for (int h : histogram)
        count += h;
    if (histogram.size() != size_t(kMaiBins) || !(count > 0.0))
        return {};
    std::vector<double> roots(kMaiBins);
    double d = 0.0;
    for (int b = 0; b < kMaiBins; ++b) {
        roots[size_t(b)] = std::cbrt(double(histogram[size_t(b)]) / count);
        d += roots[size_t(b)];
    }
    // As the step cancels, each bin from 1 on lifts the curve by its share of the sum of cube
    // roots. With 8 counts in bin 20 and 1 in bin 40 the roots stand at 2 to 1, so the curve is 0
    // up to node 19, 0.667 from node 20 and 1 from node 40.
    d *= kMaiStep;
    for (int b = 1; b < kMaiBins; ++b)
        nodes[size_t(b)] = nodes[size_t(b - 1)] + roots[size_t(b)] / d * kMaiStep;
    return nodes;
}

void FilterTonemappingEngine::maiResample(const std::vector<double> &nodes, std::vector<float> &table)
{
    // Replaces each log value by the curve's height there, in place. An entry of -2.35 gives x =
    // 36.5, halfway between nodes 36 and 37; outside the nodes the end values hold. nodes must not
    // be empty.
    for (float &entry : table) {
        const double x = (double(entry) + 6.0) / 0.1;
        const double lo = std::floor(x), hi = std::ceil(x);
        double value;
        if (x < 0.0)
            value = nodes.front();
        else if (hi >= double(kMaiBins))
            value = nodes.back();
        else {
            value = nodes[size_t(lo)];
            if (lo != hi)
                value += (x - lo) * (nodes[size_t(hi)] - nodes[size_t(lo)]);
        }
        entry = float(value);
    }
}

bool FilterTonemappingEngine::_maiLogLuminance(Array2D<float> &plane, const std::vector<float> &table)
{
    if (gray.isEmpty() || !plane.resize(gray.getCols(), gray.getRows()))
        return false;
    _runPlaneRows("MaiLogLuminance",
                  {{QStringLiteral("src"), bandAddress(gray.data())},
                   {QStringLiteral("dst"), bandAddress(plane.data())},
                   {QStringLiteral("safelog"), bandAddress(table.data())},
                   {QStringLiteral("width"), int(gray.getCols())},
                   {QStringLiteral("height"), int(gray.getRows())}},
                  gray.getCols(), gray.getRows(), int(gray.getRows()), progress.range("loglum"));
    return !isAborted();
}

QVariantMap FilterTonemappingEngine::run_hdr_mai_param(const QImage &image)
{
    progress.clear();
    progress.analyze({ProgressUtil::ProgressData("prepare", 28), ProgressUtil::ProgressData("loglum", 17)});
    if (!run_prepare_gray(image) || isAborted())
        return QVariantMap();
    Array2D<float> plane;
    if (!_maiLogLuminance(plane, maiLogTable()))
        return QVariantMap();
    QVariantList bins;
    for (int h : maiHistogram(plane.data(), plane.size()))
        bins << h;
    return {{kMaiHistogram, bins}};
}

void FilterTonemappingEngine::run_hdr_mai(const QImage &src, QImage &dst, float gamma, const QVariantMap &stats)
{
    progress.clear();
    progress.analyze(stageTable(Stages::Mai));
    if (!run_prepare(src, gamma) || isAborted())
        return;
    std::vector<float> table = maiLogTable();
    std::vector<int> histogram;
    if (stats.contains(kMaiHistogram)) {
        // Given statistics decide the curve, which then follows the image they were gathered from
        // and not src. Missing bins count as 0, negative ones are raised to 0 and surplus ones
        // ignored, so maiCurveNodes gets exactly 150.
        const QVariantList bins = stats.value(kMaiHistogram).toList();
        for (int b = 0; b < kMaiBins; ++b)
            histogram.push_back(b < bins.size() ? qMax(0, bins.at(b).toInt()) : 0);
    } else {
        Array2D<float> plane;
        if (!_maiLogLuminance(plane, table))
            return;
        histogram = maiHistogram(plane.data(), plane.size());
    }
    const std::vector<double> nodes = maiCurveNodes(histogram);
    // An empty histogram gives no curve: the source passes through.
    if (nodes.empty()) {
        dst = src;
        return;
    }
    // From here on the table holds the curve and no longer logarithms, so the log luminance has to
    // be taken before this.
    maiResample(nodes, table);
    _runPlaneRows("MaiTonemap",
                  {{QStringLiteral("red"), bandAddress(red.data())},
                   {QStringLiteral("green"), bandAddress(green.data())},
                   {QStringLiteral("blue"), bandAddress(blue.data())},
                   {QStringLiteral("safelog"), bandAddress(table.data())},
                   {QStringLiteral("width"), int(red.getCols())},
                   {QStringLiteral("height"), int(red.getRows())}},
                  red.getCols(), red.getRows(), int(red.getRows()), progress.range("tonemap"));
    if (!isAborted())
        run_result(src, dst);
}
