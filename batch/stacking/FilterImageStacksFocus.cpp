/*
 * Turns shots of equal size into one focus-stacked picture. blendFocus drives it: it picks a
 * depth, builds the Laplacian pyramid of each shot, fuses every level across the shots into a list
 * ordered coarsest first, and collapses that list back to full size. Pyramids travel as maps from
 * level number to a vector with one matrix per shot, and the position in the vector is the shot
 * number that the argmax planes refer to. Level 0 is full resolution. Each method splits the
 * progress range it is given among its own steps, and an abort comes back as an empty result.
 */
#include "FilterImageStacksWorker.h"

#include "ImageStacksTypes.h"
#include "KernelStacks.h"
#include "ProgressUtil.h"

#include <algorithm>
#include <cmath>

// Focus stacking: Laplacian pyramids of the shots with the five-tap generating
// kernel, the base level fused by local entropy and deviation, every other
// level by region energy, and the collapse of the fused pyramid.

namespace {

using FocusStages = ProgressUtil::ProgressHelper;
using FocusRange = ImageStaking::StageRange;
using ImageStaking::stageRange;

QString focusLevelKey(int level)
{
    return QString::number(level);
}

QVector<cv::Mat> focusLevel(const QVariantMap &pyramid, int level)
{
    return pyramid.value(focusLevelKey(level)).value<QVector<cv::Mat>>();
}

} // namespace

// The number of halvings is the whole part of log2(side / 32), so the coarsest level keeps a
// shorter side of 32 to 64 pixels once there is at least one. A side of 1000 gives log2(31.25) =
// 4.97, hence 4 levels: 500, 250, 125, 63.
int FilterImageStacksWorker::focusDepth(int rows, int columns)
{
    const int side = std::min(rows, columns);
    // Shots of 16 pixels or less on a side would give a negative depth: they are
    // fused at full resolution by the base rule, as 17 .. 63 pixels are.
    if (side <= 16)
        return 0;
    return std::max(0, int(std::log2(side * 0.03125)));
}

// The weights sum to 1 for every a, so blurring keeps the mean brightness: 2 * (0.25 - a / 2) + 2
// * 0.25 + a. The pyramid code passes 0.4, which gives 0.05, 0.25, 0.4, 0.25, 0.05.
cv::Mat FilterImageStacksWorker::generatingKernel(float a)
{
    cv::Mat kernel(5, 1, CV_32FC1);
    const float outer = float(0.25 - double(a) / 2.0);
    kernel.at<float>(0) = outer;
    kernel.at<float>(1) = 0.25f;
    kernel.at<float>(2) = a;
    kernel.at<float>(3) = 0.25f;
    kernel.at<float>(4) = outer;
    return kernel;
}

// Applies the kernel as two one-dimensional passes, which costs 10 products per value instead of
// the 25 of a full 5 x 5 window. The second pass reads what the first wrote, so the first must be
// complete before it starts. The source is not the target of either pass, and the result has its
// size and type.
cv::Mat FilterImageStacksWorker::convolutionKernel(const cv::Mat &source, const cv::Mat &kernel, int progressStart,
                                                   int progressEnd)
{
    FocusStages stages(progressStart, progressEnd);
    stages.add("conv1", 10.0);
    stages.add("conv2", 10.0);
    stages.analyze();
    cv::Mat output(source.rows, source.cols, source.type());
    cv::Mat temporary(source.rows, source.cols, source.type());
    FocusRange r = stageRange(stages, "conv1");
    runRows("ImageStacksConv",
            {{QStringLiteral("src"), bandAddress(&source)},
             {QStringLiteral("dst"), bandAddress(&temporary)},
             {QStringLiteral("kernel"), bandAddress(&kernel)},
             {QStringLiteral("direction"), 0}},
            source.cols, source.rows, r.from, r.to);
    r = stageRange(stages, "conv2");
    runRows("ImageStacksConv",
            {{QStringLiteral("src"), bandAddress(&temporary)},
             {QStringLiteral("dst"), bandAddress(&output)},
             {QStringLiteral("kernel"), bandAddress(&kernel)},
             {QStringLiteral("direction"), 1}},
            source.cols, source.rows, r.from, r.to);
    return output;
}

// Blurs before halving, since dropping pixels from an unblurred layer would alias fine detail into
// the coarser level.
cv::Mat FilterImageStacksWorker::reduce_layer(cv::Mat layer, int progressStart, int progressEnd)
{
    FocusStages stages(progressStart, progressEnd);
    stages.add("conv", 740.0);
    stages.add("reduce", 22.0);
    stages.analyze();
    FocusRange r = stageRange(stages, "conv");
    const cv::Mat blurred = convolutionKernel(layer, generatingKernel(0.4f), r.from, r.to);
    // Odd sizes round up, so 125 rows become 63. Doubling then gives 126, which is why the callers
    // of expand_layer compare sizes afterwards. The output has three float channels whatever the
    // type of the layer.
    cv::Mat output = cv::Mat::zeros(int(std::ceil(layer.rows * 0.5)), int(std::ceil(layer.cols * 0.5)), CV_32FC3);
    r = stageRange(stages, "reduce");
    runRows("ImageStacksReduce", {{QStringLiteral("src"), bandAddress(&blurred)}, {QStringLiteral("dst"), bandAddress(&output)}},
            output.cols, output.rows, r.from, r.to);
    return output;
}

// Doubles both sides exactly, so the result is always even-sized and can be one pixel larger than
// the finer level it is meant for. The caller has to fit it.
cv::Mat FilterImageStacksWorker::expand_layer(cv::Mat layer, int progressStart, int progressEnd)
{
    FocusStages stages(progressStart, progressEnd);
    stages.add("expand", 10.0);
    stages.add("conv", 10.0);
    stages.analyze();
    // The pass runs over the size of the small layer while the target has four times as many
    // pixels, so the pixels it does not fill must already be zero for the blur to interpolate
    // them.
    cv::Mat spread = cv::Mat::zeros(layer.rows * 2, layer.cols * 2, layer.type());
    FocusRange r = stageRange(stages, "expand");
    runRows("ImageStacksExpand", {{QStringLiteral("src"), bandAddress(&layer)}, {QStringLiteral("dst"), bandAddress(&spread)}},
            layer.cols, layer.rows, r.from, r.to);
    r = stageRange(stages, "conv");
    const cv::Mat blurred = convolutionKernel(spread, generatingKernel(0.4f), r.from, r.to);
    // With one pixel in four filled and kernel weights that sum to 1, the blur leaves a quarter of
    // the brightness. A flat area of 80 would come out as 20 on average, and the factor 4 restores
    // it.
    return cv::Mat(blurred * 4.0);
}

// Each level is reduced from the one before it, and the shots keep their order inside every level.
// An abort returns an empty map, never a partial pyramid, which laplacian_pyramid relies on when
// it tests for emptiness.
QVariantMap FilterImageStacksWorker::gaussian_pyramid(std::vector<cv::Mat> &shots, int levels, int progressStart,
                                                      int progressEnd)
{
    ImageStaking::registerLevelVector();
    FocusStages stages(progressStart, progressEnd);
    stages.addPower("level", levels, -10.0);
    stages.analyze();
    QVariantMap pyramid;
    // Level 0 shares its pixels with the caller's shots, because copying a cv::Mat copies the
    // header alone. Writing into this level would change the shots, which blendFocus still
    // converts to result images later.
    pyramid.insert(focusLevelKey(0), QVariant::fromValue(QVector<cv::Mat>(shots.begin(), shots.end())));
    if (isAborted())
        return {};
    for (int h = 1; h <= levels; ++h) {
        const FocusRange lr = stageRange(stages, "level", h - 1);
        if (isAborted())
            return {};
        const QVector<cv::Mat> previous = focusLevel(pyramid, h - 1);
        FocusStages inner(lr.from, lr.to);
        inner.addEven("reduce", previous.size(), 10.0);
        inner.analyze();
        QVector<cv::Mat> next;
        for (int j = 0; j < previous.size(); ++j) {
            const FocusRange r = stageRange(inner, "reduce", j);
            next.append(reduce_layer(previous[j], r.from, r.to));
            if (isAborted())
                return {};
        }
        pyramid.insert(focusLevelKey(h), QVariant::fromValue(next));
    }
    return pyramid;
}

// A level holds what the next coarser one cannot reproduce: the Gaussian level minus the expanded
// coarser level. The coarsest Gaussian level is kept whole as the base from which collapse starts.
QVariantMap FilterImageStacksWorker::laplacian_pyramid(std::vector<cv::Mat> &shots, int levels, int progressStart,
                                                       int progressEnd)
{
    FocusStages stages(progressStart, progressEnd);
    stages.add("gaussian", 1000.0);
    // With a depth of 0 there are no difference levels, so no stage is planned for them and the
    // loop below does not run. The pyramid then consists of the shots as level 0, which is also
    // the base.
    if (levels > 0)
        stages.addPower("pyramid", levels, 1000.0 / std::pow(2.0, levels - 1));
    stages.analyze();
    FocusRange r = stageRange(stages, "gaussian");
    const QVariantMap gaussian = gaussian_pyramid(shots, levels, r.from, r.to);
    if (isAborted() || gaussian.isEmpty())
        return {};
    QVariantMap laplacian;
    laplacian.insert(focusLevelKey(levels), gaussian.value(focusLevelKey(levels)));
    for (int p = levels; p >= 1; --p) {
        const FocusRange pr = stageRange(stages, "pyramid", levels - p);
        const QVector<cv::Mat> coarse = focusLevel(gaussian, p);
        const QVector<cv::Mat> fine = focusLevel(gaussian, p - 1);
        FocusStages operate(pr.from, pr.to);
        operate.addEven("operate", coarse.size(), 10.0);
        operate.analyze();
        QVector<cv::Mat> level;
        for (int i = 0; i < coarse.size(); ++i) {
            const FocusRange orng = stageRange(operate, "operate", i);
            FocusStages inner(orng.from, orng.to);
            inner.add("expand", 10.0);
            inner.add("resize", 10.0);
            inner.analyze();
            if (isAborted())
                return {};
            r = stageRange(inner, "expand");
            cv::Mat expanded = expand_layer(coarse[i], r.from, r.to);
            if (isAborted())
                return {};
            // Happens when the finer level has an odd side: 125 reduces to 63 and expands to 126.
            // The subtraction below needs equal sizes.
            if (expanded.rows != fine[i].rows || expanded.cols != fine[i].cols) {
                cv::Mat fitted;
                r = stageRange(inner, "resize");
                resize(expanded, fitted, fine[i].size(), 0, r.from, r.to);
                expanded = fitted;
            }
            // Differences can be negative, so the levels must stay in a signed type such as float.
            level.append(cv::Mat(fine[i] - expanded));
        }
        laplacian.insert(focusLevelKey(p - 1), QVariant::fromValue(level));
    }
    return laplacian;
}

// Undoes laplacian_pyramid: expand the picture so far, fit it to the next level, add that level's
// detail. The expansion and fitting have to match those used for the subtraction, or the detail no
// longer lines up with what was taken away. The list must run from coarsest to finest; a single
// entry is returned as it is, and an empty list gives an empty matrix.
cv::Mat FilterImageStacksWorker::collapse(QVector<cv::Mat> &fused, int progressStart, int progressEnd)
{
    if (fused.isEmpty())
        return cv::Mat();
    const int m = fused.size();
    FocusStages stages(progressStart, progressEnd);
    stages.addPower("expand", m - 1, -10.0);
    stages.analyze();
    cv::Mat result = fused[0];
    for (int i = 1; i < m; ++i) {
        const FocusRange er = stageRange(stages, "expand", i - 1);
        FocusStages inner(er.from, er.to);
        inner.add("expand", 100.0);
        inner.add("resize", 100.0);
        inner.analyze();
        FocusRange r = stageRange(inner, "expand");
        cv::Mat expanded = expand_layer(result, r.from, r.to);
        if (expanded.rows != fused[i].rows || expanded.cols != fused[i].cols) {
            cv::Mat fitted;
            r = stageRange(inner, "resize");
            resize(expanded, fitted, fused[i].size(), 0, r.from, r.to);
            expanded = fitted;
        }
        result = expanded + fused[i];
    }
    return result;
}

// Returns n + 1 images: the n shots in their order, then the merged picture last, where runJob
// picks it up. The depth comes from the first shot alone, so all shots must already have the same
// size.
std::vector<QImage> FilterImageStacksWorker::blendFocus(std::vector<cv::Mat> shots, const QVariantMap &,
                                                        int progressStart, int progressEnd)
{
    if (shots.empty())
        return {};
    const int n = int(shots.size());
    FocusStages stages(progressStart, progressEnd);
    stages.add("laplacian", 770.0);
    stages.add("fuse", 172.0);
    stages.add("collapse", 98.0);
    stages.addEven("result", n + 1, 11.0 / (n + 1));
    stages.analyze();
    const int levels = focusDepth(shots[0].rows, shots[0].cols);
    FocusRange r = stageRange(stages, "laplacian");
    QVariantMap pyramid = laplacian_pyramid(shots, levels, r.from, r.to);
    if (isAborted() || pyramid.isEmpty())
        return {};
    r = stageRange(stages, "fuse");
    QVector<cv::Mat> fused = fuse_pyramids(pyramid, 5, levels, r.from, r.to);
    if (isAborted())
        return {};
    r = stageRange(stages, "collapse");
    const cv::Mat merged = collapse(fused, r.from, r.to);
    if (isAborted())
        return {};
    std::vector<QImage> results;
    results.reserve(size_t(n) + 1);
    for (int i = 0; i < n; ++i) {
        r = stageRange(stages, "result", i);
        results.push_back(getResult(shots[size_t(i)], r.from, r.to));
    }
    r = stageRange(stages, "result", n);
    results.push_back(getResult(merged, r.from, r.to));
    return results;
}

// Level numbers count down while the list grows, so entry 0 is the base and the last entry is
// level 0. For a depth of 2 the order is level 2, 1, 0, the order collapse needs. With a depth of
// 0 the base is the sole entry.
QVector<cv::Mat> FilterImageStacksWorker::fuse_pyramids(QVariantMap &pyramid, int window, int levels,
                                                        int progressStart, int progressEnd)
{
    FocusStages stages(progressStart, progressEnd);
    stages.add("base", 50.0);
    stages.addPower("laplacian", levels, 10.0);
    stages.analyze();
    QVector<cv::Mat> fused;
    QVector<cv::Mat> base = focusLevel(pyramid, levels);
    FocusRange r = stageRange(stages, "base");
    fused.append(get_fused_base(base, window, r.from, r.to));
    for (int l = levels - 1; l >= 0; --l) {
        QVector<cv::Mat> level = focusLevel(pyramid, l);
        r = stageRange(stages, "laplacian", levels - 1 - l);
        fused.append(get_fused_laplacian(level, r.from, r.to));
    }
    return fused;
}

// Measures each shot's gray version twice, by entropy and by deviation, and lets each measure name
// a winning shot for every pixel. Both planes are appended in shot order, so a winner's number
// indexes base directly.
cv::Mat FilterImageStacksWorker::get_fused_base(QVector<cv::Mat> &base, int window, int progressStart,
                                                int progressEnd)
{
    if (base.isEmpty())
        return cv::Mat();
    const int n = base.size();
    FocusStages stages(progressStart, progressEnd);
    stages.addEven("layer", n, 10.0);
    stages.add("max1", 10.0);
    stages.add("max2", 10.0);
    stages.add("result", 20.0);
    stages.analyze();
    QVector<cv::Mat> entropies, deviations;
    for (int i = 0; i < n; ++i) {
        const FocusRange lr = stageRange(stages, "layer", i);
        FocusStages inner(lr.from, lr.to);
        inner.add("gray", 10.0);
        inner.add("entropy", 20.0);
        inner.add("deviation", 20.0);
        inner.analyze();
        cv::Mat gray(base[i].rows, base[i].cols, CV_8UC1);
        const FocusRange r = stageRange(inner, "gray");
        convertToGray(base[i], gray, r.from, r.to);
        entropies.append(entropy(gray, window));
        deviations.append(deviation(gray, window));
        progressChanged(stageRange(inner, "deviation").to);
    }
    FocusRange r = stageRange(stages, "max1");
    const cv::Mat e = get_argmax(entropies, r.from, r.to);
    progressChanged(r.to);
    r = stageRange(stages, "max2");
    const cv::Mat d = get_argmax(deviations, r.from, r.to);
    progressChanged(r.to);
    cv::Mat fused = cv::Mat::zeros(e.rows, e.cols, CV_32FC3);
    for (int y = 0; y < e.rows; ++y) {
        const ushort *ey = e.ptr<ushort>(y);
        const ushort *dy = d.ptr<ushort>(y);
        float *f = fused.ptr<float>(y);
        for (int x = 0; x < e.cols; ++x) {
            const float *a = base[ey[x]].ptr<float>(y) + x * 3;
            const float *b = base[dy[x]].ptr<float>(y) + x * 3;
            // If both measures agree, the pixel is taken over unchanged; otherwise the two winners
            // are averaged. Should entropy choose a shot with 100 and deviation one with 120, the
            // result is 110.
            for (int c = 0; c < 3; ++c)
                f[x * 3 + c] = ey[x] == dy[x] ? a[c] : (a[c] + b[c]) * 0.5f;
        }
    }
    progressChanged(stageRange(stages, "result").to);
    return fused;
}

// The histogram of the whole plane divided by its pixel count, as a 256 x 1 table. A value found
// in 50 of 200 pixels gets 0.25, and an absent one gets 0.
cv::Mat FilterImageStacksWorker::get_probabilities(const cv::Mat &gray)
{
    cv::Mat table = cv::Mat::zeros(256, 1, CV_32FC1);
    long long counts[256] = {};
    for (int y = 0; y < gray.rows; ++y) {
        const uchar *g = gray.ptr<uchar>(y);
        for (int x = 0; x < gray.cols; ++x)
            ++counts[g[x]];
    }
    const float divisor = float(gray.rows * gray.cols);
    for (int v = 0; v < 256; ++v)
        table.at<float>(v) = float(counts[v]) / divisor;
    return table;
}

cv::Mat FilterImageStacksWorker::entropy(const cv::Mat &gray, int window)
{
    const cv::Mat p = get_probabilities(gray);
    float logs[256];
    // Gray values that do not occur have probability 0 and a logarithm of minus infinity. These
    // entries are not read below, because the table comes from the same plane whose pixels index
    // it.
    for (int v = 0; v < 256; ++v)
        logs[v] = std::log(p.at<float>(v));
    const int r = (window - 1) / 2;
    cv::Mat out(gray.rows, gray.cols, CV_32FC1);
    for (int y = 0; y < gray.rows; ++y) {
        for (int x = 0; x < gray.cols; ++x) {
            float sum = 0.0f;
            for (int dy = 0; dy < window; ++dy) {
                // At the border the window reaches outside the plane: for row 0 and a window of 5
                // the rows asked for are -2 to 2. The mirror call turns these into valid rows, so
                // every pixel sums a full window.
                const uchar *row = gray.ptr<uchar>(KernelStacks::mirror(y - r + dy, gray.rows));
                for (int dx = 0; dx < window; ++dx) {
                    const int v = row[KernelStacks::mirror(x - r + dx, gray.cols)];
                    // A gray value of 0 would add nothing to the sum, as each logarithm is
                    // multiplied by the gray value itself.
                    if (v != 0)
                        sum += float(v) * logs[v];
                }
            }
            out.at<float>(y, x) = -sum;
        }
    }
    return out;
}

// Yields the variance of the window, without a square root. Since get_argmax just compares planes,
// the root would not change the winner. For 24 zeros and one 25 the mean is 1, the squares add up
// to 24 + 576 = 600, and the result is 24.
cv::Mat FilterImageStacksWorker::deviation(const cv::Mat &gray, int window)
{
    const int r = (window - 1) / 2;
    const float area = float(window * window);
    cv::Mat out(gray.rows, gray.cols, CV_32FC1);
    std::vector<float> values(size_t(window) * window);
    for (int y = 0; y < gray.rows; ++y) {
        for (int x = 0; x < gray.cols; ++x) {
            float sum = 0.0f;
            size_t i = 0;
            for (int dy = 0; dy < window; ++dy) {
                const uchar *row = gray.ptr<uchar>(KernelStacks::mirror(y - r + dy, gray.rows));
                for (int dx = 0; dx < window; ++dx) {
                    values[i] = float(row[KernelStacks::mirror(x - r + dx, gray.cols)]);
                    sum += values[i++];
                }
            }
            const float mean = sum / area;
            float squares = 0.0f;
            for (float v : values)
                squares += (mean - v) * (mean - v);
            out.at<float>(y, x) = squares / area;
        }
    }
    return out;
}

// Gives, for each pixel, the number of the plane that wins there, as 16-bit values that callers
// read through ushort pointers. All planes must have the size of the first, which sets the size of
// the result.
cv::Mat FilterImageStacksWorker::get_argmax(QVector<cv::Mat> &planes, int progressStart, int progressEnd)
{
    if (planes.isEmpty())
        return cv::Mat();
    cv::Mat choice = cv::Mat::zeros(planes[0].rows, planes[0].cols, CV_16UC1);
    runRows("FocusStacksArgmax", {{QStringLiteral("src"), bandAddress(&planes)}, {QStringLiteral("dst"), bandAddress(&choice)}},
            choice.cols, choice.rows, progressStart, progressEnd);
    return choice;
}

// Squaring makes dark and bright detail count alike, as -3 and 3 both give 9, and the blur then
// gathers the energy of the neighbourhood. The square is written back into plane, so the caller's
// matrix is overwritten; get_fused_laplacian passes a temporary gray version for that reason.
cv::Mat FilterImageStacksWorker::region_energy(cv::Mat &plane, int progressStart, int progressEnd)
{
    FocusStages stages(progressStart, progressEnd);
    stages.add("square", 10.0);
    stages.add("conv", 500.0);
    stages.analyze();
    FocusRange r = stageRange(stages, "square");
    arrayOperator("square", plane, plane, r.from, r.to);
    r = stageRange(stages, "conv");
    return convolutionKernel(plane, generatingKernel(0.4f), r.from, r.to);
}

// One shot number is chosen per pixel from the gray energy and handed over for all three channels
// together, so the channels follow the same decision. Energies are appended in shot order to keep
// those numbers valid as indexes into laplacians.
cv::Mat FilterImageStacksWorker::get_fused_laplacian(QVector<cv::Mat> &laplacians, int progressStart,
                                                     int progressEnd)
{
    if (laplacians.isEmpty())
        return cv::Mat();
    const int n = laplacians.size();
    FocusStages stages(progressStart, progressEnd);
    stages.addEven("energy", n, 10.0);
    stages.add("argmax", 10.0);
    stages.add("result", 20.0);
    stages.analyze();
    QVector<cv::Mat> energies;
    for (int i = 0; i < n; ++i) {
        const FocusRange er = stageRange(stages, "energy", i);
        FocusStages inner(er.from, er.to);
        inner.add("gray", 10.0);
        inner.add("energy", 20.0);
        inner.analyze();
        cv::Mat gray;
        FocusRange r = stageRange(inner, "gray");
        convertToGrayNormal(laplacians[i], gray, r.from, r.to);
        r = stageRange(inner, "energy");
        energies.append(region_energy(gray, r.from, r.to));
    }
    FocusRange r = stageRange(stages, "argmax");
    const cv::Mat best = get_argmax(energies, r.from, r.to);
    cv::Mat fused(best.rows, best.cols, CV_32FC3);
    r = stageRange(stages, "result");
    // The target and the choice go in as plain pointers with a width and no row step, so their
    // rows must lie in memory without gaps. Both are freshly allocated matrices, which are
    // continuous; a cut-out of a larger matrix would not do here.
    runRows("ISLaplacianResult",
            {{QStringLiteral("dst"), bandAddress(fused.ptr<float>())},
             {QStringLiteral("laplacians"), bandAddress(&laplacians)},
             {QStringLiteral("best_re"), bandAddress(best.ptr<ushort>())},
             {QStringLiteral("width"), best.cols}},
            best.cols, best.rows, r.from, r.to);
    return fused;
}
