/*
 * Registers the "mantiuk06" operator and holds the gradient pyramid, the resampling and the
 * conjugate gradient solver behind it. run_hdr_mantiuk06 leads: it normalises the colour planes
 * and gray, fills a PyramidT from gray, transforms and scales the gradients, and has
 * transformToLuminance overwrite gray with the rebuilt luminance. PyramidT is both the data and
 * the worker that runs its kernels, and the solver reuses its levels as scratch, so the target
 * gradients are gone after the solve. Where the operator cannot go on, dst becomes src; an abort
 * noticed between steps leaves dst untouched.
 */
#include "FilterTonemappingEngine.h"
#include "PyramidT.h"

#include "FilterThreadWorkerReq.h"
#include "TonemapParallel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

// The contrast-domain operator of 2006: gradients of the log luminance on every
// scale are taken into a perceptual response space, scaled there (or their
// distribution equalised), taken back, and a luminance with those gradients is
// rebuilt by a weighted Poisson solve; the result is fitted between two
// percentiles, recoloured and encoded with the sRGB curve.

namespace {

constexpr int kTransducerSize = 107;
constexpr float kLn10 = 2.3025851f;

// Contrast W of each response step.
const float kTransducerContrast[kTransducerSize] = {
    0.0f,       0.01f,      0.02118f,   0.03183f,   0.042628f,  0.053819f,  0.065556f,  0.07796f,   0.09114f,
    0.105203f,  0.120255f,  0.13641f,   0.153788f,  0.172518f,  0.192739f,  0.214605f,  0.238282f,  0.263952f,
    0.291817f,  0.322099f,  0.35504f,   0.390911f,  0.430009f,  0.472663f,  0.519238f,  0.570138f,  0.625811f,
    0.686754f,  0.753519f,  0.82672f,   0.907041f,  0.995242f,  1.092169f,  1.198767f,  1.31609f,   1.445315f,
    1.587756f,  1.744884f,  1.918345f,  2.109983f,  2.321863f,  2.556306f,  2.815914f,  3.103613f,  3.422694f,
    3.776862f,  4.170291f,  4.607686f,  5.094361f,  5.636316f,  6.240338f,  6.914106f,  7.666321f,  8.506849f,
    9.446889f,  10.499164f, 11.678143f, 13.000302f, 14.484414f, 16.1519f,   18.027222f, 20.138346f, 22.517282f,
    25.200712f, 28.230715f, 31.655611f, 35.530968f, 39.92075f,  44.898685f, 50.54986f,  56.972576f, 64.28059f,
    72.60565f,  82.10062f,  92.94302f,  105.339355f, 119.53015f, 135.79596f, 154.46448f, 175.91908f, 200.6089f,
    229.06093f, 261.8945f,  299.83856f, 343.75253f, 394.6513f,  453.73532f, 522.42706f, 602.41486f, 695.70636f,
    804.6931f,  932.22925f, 1081.7277f, 1257.2767f, 1463.7843f, 1707.1534f, 1994.4988f, 2334.4133f, 2737.2986f,
    3215.771f,  3785.17f,   4464.1875f, 5275.6533f, 6247.52f,   7414.0947f, 8817.591f,  10510.081f,
};

// Response R of each step: k / 106 to six decimals.
const float kTransducerResponse[kTransducerSize] = {
    0.0f,      0.009434f, 0.018868f, 0.028302f, 0.037736f, 0.04717f,  0.056604f, 0.066038f, 0.075472f, 0.084906f,
    0.09434f,  0.103774f, 0.113208f, 0.122642f, 0.132075f, 0.141509f, 0.150943f, 0.160377f, 0.169811f, 0.179245f,
    0.188679f, 0.198113f, 0.207547f, 0.216981f, 0.226415f, 0.235849f, 0.245283f, 0.254717f, 0.264151f, 0.273585f,
    0.283019f, 0.292453f, 0.301887f, 0.311321f, 0.320755f, 0.330189f, 0.339623f, 0.349057f, 0.358491f, 0.367925f,
    0.377358f, 0.386792f, 0.396226f, 0.40566f,  0.415094f, 0.424528f, 0.433962f, 0.443396f, 0.45283f,  0.462264f,
    0.471698f, 0.481132f, 0.490566f, 0.5f,      0.509434f, 0.518868f, 0.528302f, 0.537736f, 0.54717f,  0.556604f,
    0.566038f, 0.575472f, 0.584906f, 0.59434f,  0.603774f, 0.613208f, 0.622642f, 0.632075f, 0.641509f, 0.650943f,
    0.660377f, 0.669811f, 0.679245f, 0.688679f, 0.698113f, 0.707547f, 0.716981f, 0.726415f, 0.735849f, 0.745283f,
    0.754717f, 0.764151f, 0.773585f, 0.783019f, 0.792453f, 0.801887f, 0.811321f, 0.820755f, 0.830189f, 0.839623f,
    0.849057f, 0.858491f, 0.867925f, 0.877358f, 0.886792f, 0.896226f, 0.90566f,  0.915094f, 0.924528f, 0.933962f,
    0.943396f, 0.95283f,  0.962264f, 0.971698f, 0.981132f, 0.990566f, 1.0f,
};

// x looked up in the ascending table in and mapped linearly to out; below the
// table its first entry, at or past its end (or no number) its last.
float transducerLookup(const float *in, const float *out, float x)
{
    if (x < in[0])
        return out[0];
    // The first k in 1 .. 106 with x < in[k].
    const float *at = std::upper_bound(in + 1, in + kTransducerSize, x);
    if (at == in + kTransducerSize)
        return out[kTransducerSize - 1];
    // k is at least 1 because the search starts at the second entry, so in[k - 1] exists, and the
    // divisor is not 0 as neighbouring entries differ. With the contrast table as input, 0.005
    // lies halfway between 0 and 0.01 and gives half of 0.009434, or 0.004717.
    const size_t k = size_t(at - in);
    return out[k - 1] + (out[k] - out[k - 1]) * (x - in[k - 1]) / (in[k] - in[k - 1]);
}

// A scratch plane of floats, null when it cannot be had.
std::unique_ptr<Array2D<float>> mantiukPlane(qint64 cols, qint64 rows)
{
    std::unique_ptr<Array2D<float>> plane(new (std::nothrow) Array2D<float>());
    if (!plane || !plane->resize(cols, rows))
        return nullptr;
    return plane;
}

// Float products summed in double per chunk, the chunks' sums added in order,
// stored as a float.
float mantiukDot(FilterWorker &worker, const float *a, const float *b, qint64 n)
{
    // Each chunk writes only its own slot, so the threads need no lock, and the sum does not
    // depend on which chunk finishes first. The slot number is first / kChunk, which counts on
    // chunks starting at multiples of kChunk. The length is rounded up to make room for a shorter
    // last chunk.
    std::vector<double> partial(size_t((n + TonemapParallel::kChunk - 1) / TonemapParallel::kChunk), 0.0);
    TonemapParallel::run(worker, n, TonemapParallel::kChunk, [&](qint64 first, qint64 last) {
        double sum = 0.0;
        for (qint64 i = first; i < last; ++i)
            sum += double(a[i] * b[i]);
        partial[size_t(first / TonemapParallel::kChunk)] = sum;
    });
    double sum = 0.0;
    for (double v : partial)
        sum += v;
    return float(sum);
}

// Every element of every level of a pyramid through f, in chunks.
template <typename F>
void mantiukEachElement(PyramidT &pp, const F &f)
{
    // Levels go one after another, the chunks of a level in parallel: f may be called from several
    // threads at once and should change only the element it is given. Its second argument is the
    // index within the level, not within the pyramid.
    for (auto &l : pp.levels) {
        XYGradient *g = l->data();
        TonemapParallel::run(pp, l->size(), TonemapParallel::kChunk, [&](qint64 first, qint64 last) {
            for (qint64 i = first; i < last; ++i)
                f(g[i], i);
        });
    }
}

// The reductions and enlargements by output rows.
void downsampleSimpleRows(size_t cols, const float *in, float *out, size_t first, size_t last)
{
    // Each output sample is the mean of a 2 x 2 block, so 1, 2, 3 and 4 give 2.5. Both input sides
    // must be even. first and last count output rows, which keeps bands on different threads from
    // writing the same row.
    const size_t outCols = cols / 2;
    for (size_t i = first; i < last; ++i) {
        const float *upper = in + 2 * i * cols;
        const float *lower = upper + cols;
        float *o = out + i * outCols;
        for (size_t j = 0; j < outCols; ++j)
            o[j] = (((upper[2 * j] + upper[2 * j + 1]) + lower[2 * j]) + lower[2 * j + 1]) * 0.25f;
    }
}

void downsampleFullRows(size_t cols, size_t rows, const float *in, float *out, size_t first, size_t last)
{
    const size_t outCols = cols / 2, outRows = rows / 2;
    if (outCols == 0 || outRows == 0)
        return;
    // Each output sample is the mean over the area it covers, edge samples counting by the part
    // inside. For 5 columns to 2, dx is 2.5: the first output takes columns 0, 1, 2 with weights
    // 1, 1, 0.5 and the second takes 2, 3, 4 with 0.5, 1, 1. norm divides by the area covered.
    const float dx = float(cols) / float(outCols);
    const float dy = float(rows) / float(outRows);
    const float norm = 1.0f / (dx * dy);
    for (size_t i = first; i < last; ++i) {
        const size_t y0 = i * rows / outRows, y1 = (i + 1) * rows / outRows;
        const float wy0 = float(y0 + 1) - float(i) * dy;
        const float wy1 = float(i + 1) * dy - float(y1);
        for (size_t j = 0; j < outCols; ++j) {
            const size_t x0 = j * cols / outCols, x1 = (j + 1) * cols / outCols;
            const float wx0 = float(x0 + 1) - float(j) * dx;
            const float wx1 = float(j + 1) * dx - float(x1);
            float sum = 0.0f;
            for (size_t k = y0; k <= y1 && k < rows; ++k) {
                const float wy = k == y0 ? wy0 : (k == y1 ? wy1 : 1.0f);
                for (size_t l = x0; l <= x1 && l < cols; ++l) {
                    const float wx = l == x0 ? wx0 : (l == x1 ? wx1 : 1.0f);
                    sum += wx * in[k * cols + l] * wy;
                }
            }
            out[i * outCols + j] = sum * norm;
        }
    }
}

void upsampleSimpleRows(int cols, const float *in, float *out, qint64 first, qint64 last)
{
    // Repeats each input sample in a 2 x 2 block. cols is the output width, and the input is half
    // as wide.
    const int inCols = cols / 2;
    for (qint64 y = first; y < last; ++y) {
        const float *row = in + (y / 2) * inCols;
        float *o = out + y * cols;
        for (int x = 0; x < cols; ++x)
            o[x] = row[x / 2];
    }
}

void upsampleFullRows(size_t cols, size_t rows, const float *in, float *out, size_t first, size_t last)
{
    const size_t inCols = cols / 2, inRows = rows / 2;
    if (inCols == 0 || inRows == 0)
        return;
    // An output sample covers dx by dy of an input sample and so touches at most two in each
    // direction. For 2 columns to 5, dx is 0.4 and output column 2 spans 0.8 to 1.2: 0.2 of it on
    // column 0 and 0.2 on column 1, which norm, 2.5 per direction, turns into a half each.
    const float dx = float(inCols) / float(cols);
    const float dy = float(inRows) / float(rows);
    const float norm = 1.0f / (dx * dy);
    for (size_t i = first; i < last; ++i) {
        const float sy = float(i) * dy;
        const size_t iy1 = i * inRows / rows;
        // At the far edge the second index would reach inRows, hence the clamp. When both indices
        // fall on the same input row, the two weights still add up to dy even if one is negative:
        // for 2 to 5 at output 1 they are 0.6 and -0.2, together 0.4.
        const size_t iy2 = std::min((i + 1) * inRows / rows, inRows - 1);
        const float wy1 = float(iy1 + 1) - sy;
        const float wy2 = sy + dy - float(iy1 + 1);
        for (size_t j = 0; j < cols; ++j) {
            const float sx = float(j) * dx;
            const size_t ix1 = j * inCols / cols;
            const size_t ix2 = std::min((j + 1) * inCols / cols, inCols - 1);
            const float wx1 = float(ix1 + 1) - sx;
            const float wx2 = sx + dx - float(ix1 + 1);
            out[i * cols + j] = norm * (wx1 * wy1 * in[iy1 * inCols + ix1] + wx1 * wy2 * in[iy2 * inCols + ix1]
                                        + wx2 * wy1 * in[iy1 * inCols + ix2] + wx2 * wy2 * in[iy2 * inCols + ix2]);
        }
    }
}

// Rows of a resampling per chunk: about TonemapParallel::kChunk elements.
qint64 mantiukRowChunk(size_t cols)
{
    // Wide planes get fewer rows per chunk, but at least one; a width of 0 counts as 1 so that
    // there is no division by 0.
    return std::max<qint64>(1, TonemapParallel::kChunk / qint64(std::max<size_t>(cols, 1)));
}

// matrixDownsample and matrixUpsample on worker's filter threads.
void downsampleOn(FilterWorker &worker, size_t cols, size_t rows, const float *in, float *out)
{
    // cols and rows are the input's here. The simple path needs both even; one odd side sends both
    // directions through the area weights.
    const bool even = cols % 2 == 0 && rows % 2 == 0;
    TonemapParallel::run(worker, qint64(rows / 2), mantiukRowChunk(cols / 2), [&](qint64 first, qint64 last) {
        if (even)
            downsampleSimpleRows(cols, in, out, size_t(first), size_t(last));
        else
            downsampleFullRows(cols, rows, in, out, size_t(first), size_t(last));
    });
}

void upsampleOn(FilterWorker &worker, size_t cols, size_t rows, const float *in, float *out)
{
    // cols and rows are the output's here, the input being cols / 2 by rows / 2.
    const bool even = cols % 2 == 0 && rows % 2 == 0;
    TonemapParallel::run(worker, qint64(rows), mantiukRowChunk(cols), [&](qint64 first, qint64 last) {
        if (even)
            upsampleSimpleRows(int(cols), in, out, first, last);
        else
            upsampleFullRows(cols, rows, in, out, size_t(first), size_t(last));
    });
}

void mantiukRun(FilterTonemappingEngine &engine, const QImage &src, QImage &dst, const QVariantMap &parameters,
                const QVariantMap &)
{
    const QVariantMap p = FilterTonemappingEngine::tonemapParamSpec(QStringLiteral("mantiuk06")).bounded(parameters);
    engine.run_hdr_mantiuk06(src, dst, p.value(QStringLiteral("gamma")).toFloat(),
                             p.value(QStringLiteral("scale")).toFloat(),
                             p.value(QStringLiteral("saturation")).toFloat(),
                             p.value(QStringLiteral("detail")).toFloat(), p.value(QStringLiteral("conteq")).toBool());
}

} // namespace

LV_TONEMAP_OPERATOR(FilterTonemappingEngine::Operator{"mantiuk06", false, nullptr, mantiukRun});

// The pyramid.

PyramidT::PyramidT(size_t rows, size_t cols) : rows(rows), cols(cols)
{
    // Level k measures cols >> k by rows >> k, the size that the resampling reaches by halving and
    // rounding down each time. Levels are added while the shorter side is above 2: 100 x 80 has
    // shorter sides of 80, 40, 20, 10 and 5, so five levels, and a side below 3 gets none.
    for (int k = 0; (std::min(rows, cols) >> k) > 2; ++k) {
        auto level = std::unique_ptr<Array2D<XYGradient>>(new (std::nothrow) Array2D<XYGradient>());
        if (!level || !level->resize(qint64(cols >> k), qint64(rows >> k))) {
            mValid = false;
            levels.clear();
            return;
        }
        std::memset(static_cast<void *>(level->data()), 0, size_t(level->size()) * sizeof(XYGradient));
        levels.push_back(std::move(level));
    }
}

PyramidT::PyramidT(const PyramidT &other) : FilterWorker(), rows(other.rows), cols(other.cols),
                                            progress(other.progress), mValid(other.mValid)
{
    // The copy takes over the controller and then owns gradients of its own, so changing it leaves
    // the source as it was. transformToLuminance counts on that when it makes the weights from a
    // copy.
    setController(other.controller());
    for (const auto &from : other.levels) {
        auto level = std::unique_ptr<Array2D<XYGradient>>(new (std::nothrow) Array2D<XYGradient>());
        if (!level || !level->resize(from->getCols(), from->getRows())) {
            mValid = false;
            levels.clear();
            return;
        }
        std::copy(from->data(), from->data() + from->size(), level->data());
        levels.push_back(std::move(level));
    }
}

PyramidT::~PyramidT() = default;

QImage PyramidT::processImage(const QImage &, const QVariantMap &, int, int)
{
    return QImage();
}

void PyramidT::setProgress(int start, int end)
{
    progress.setProgress(start, end);
    progress.clear();
    progress.add("gradient", 129);
    progress.analyze();
}

void PyramidT::calcGradient(const float *src, Array2D<XYGradient> &level, int progressStart, int progressEnd)
{
    // The kernel gets the address of this local view, which therefore has to live until the call
    // returns. src must have the size of level, as no other size is passed for it.
    TonemapGradientView view{level.data(), level.getCols(), level.getRows()};
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("MantiukGradient");
    req.srcWidth = int(level.getCols());
    req.srcHeight = int(level.getRows());
    runThreadWorkerN(&req, {{QStringLiteral("src"), bandAddress(src)}, {QStringLiteral("gradient"), bandAddress(&view)}},
                     int(level.getRows()), progressStart, progressEnd);
}

void PyramidT::computeGradients(const Array2D<float> &src, int progressStart, int progressEnd)
{
    const int L = levelCount();
    ProgressUtil::ProgressHelper tracker(progressStart, progressEnd);
    for (int i = 0; i < L; ++i) {
        const double weight = std::ldexp(1.0, L - i);
        if (i > 0)
            tracker.add(QByteArray("down").append(QByteArray::number(i)).constData(), 3.0 * weight);
        tracker.add(QByteArray("grad").append(QByteArray::number(i)).constData(), 6.0 * weight);
    }
    tracker.analyze();
    if (L == 0 || size_t(src.getCols()) != cols || size_t(src.getRows()) != rows)
        return;
    // Two scratch planes are enough for all the reduced images: a starts with level 1, b takes the
    // next one, and they change places after each step. A plane may be larger than the image it
    // holds, so sizes are read from the levels and not from a or b.
    std::unique_ptr<Array2D<float>> a = mantiukPlane(std::max<qint64>(qint64(cols / 2), 1), std::max<qint64>(qint64(rows / 2), 1));
    std::unique_ptr<Array2D<float>> b = mantiukPlane(std::max<qint64>(qint64(cols / 4), 1), std::max<qint64>(qint64(rows / 4), 1));
    if (!a || !b)
        return;
    QPair<double, double> r = tracker.range("grad", 0);
    calcGradient(src.data(), level(0), int(r.first), int(r.second));
    if (isAborted() || L < 2)
        return;
    tracker.range("down", 1);
    downsampleOn(*this, cols, rows, src.data(), a->data());
    r = tracker.range("grad", 1);
    calcGradient(a->data(), level(1), int(r.first), int(r.second));
    if (isAborted())
        return;
    for (int j = 2; j < L; ++j) {
        tracker.range("down", j);
        const Array2D<XYGradient> &finer = level(j - 1);
        downsampleOn(*this, size_t(finer.getCols()), size_t(finer.getRows()), a->data(), b->data());
        if (isAborted())
            return;
        r = tracker.range("grad", j);
        calcGradient(b->data(), level(j), int(r.first), int(r.second));
        std::swap(a, b);
        if (isAborted())
            return;
    }
}

// Adds to div rather than replacing it, so div has to hold zeros or the enlarged sum of the
// coarser levels beforehand.
void PyramidT::calcAndAddDivergence(const Array2D<XYGradient> &level, float *div)
{
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("MantiukDivergence");
    req.srcWidth = int(level.getCols());
    req.srcHeight = int(level.getRows());
    runThreadWorkerN(&req,
                     {{QStringLiteral("div"), bandAddress(div)},
                      {QStringLiteral("width"), int(level.getCols())},
                      {QStringLiteral("gradient"), bandAddress(level.data())}},
                     int(level.getRows()), 0, 0);
}

void PyramidT::computeSumOfDivergence(Array2D<float> &div)
{
    const int L = levelCount();
    if (L == 0 || size_t(div.getCols()) != cols || size_t(div.getRows()) != rows)
        return;
    std::unique_ptr<Array2D<float>> s;
    if (L > 1) {
        s = mantiukPlane(qint64(cols / 2), qint64(rows / 2));
        if (!s)
            return;
    }
    // Even levels use div and odd ones s, so a step does not enlarge a buffer into itself and
    // level 0 ends in div. With L = 5 the order is div, s, div, s, div. s has the size of level 1,
    // the largest odd level.
    auto buffer = [&](int i) { return i % 2 == 0 ? div.data() : s->data(); };
    const Array2D<XYGradient> &coarsest = level(L - 1);
    std::fill(buffer(L - 1), buffer(L - 1) + coarsest.size(), 0.0f);
    calcAndAddDivergence(coarsest, buffer(L - 1));
    for (int i = L - 2; i >= 0; --i) {
        const Array2D<XYGradient> &l = level(i);
        upsampleOn(*this, size_t(l.getCols()), size_t(l.getRows()), buffer(i + 1), buffer(i));
        calcAndAddDivergence(l, buffer(i));
    }
}

// Works in place over the levels both pyramids have. Their sizes have to agree, since only this
// pyramid's size goes to the kernel.
void PyramidT::multiply(const PyramidT &other)
{
    for (int k = 0; k < levelCount() && k < other.levelCount(); ++k) {
        Array2D<XYGradient> &l = level(k);
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("MantiukMultiply");
        req.srcWidth = int(l.getCols());
        req.srcHeight = int(l.getRows());
        runThreadWorkerN(&req,
                         {{QStringLiteral("dst"), bandAddress(l.data())},
                          {QStringLiteral("src"), bandAddress(other.level(k).data())},
                          {QStringLiteral("width"), int(l.getCols())},
                          {QStringLiteral("height"), int(l.getRows())}},
                         int(l.getRows()), 0, 0);
    }
}

void PyramidT::computeScaleFactors(PyramidT &out) const
{
    // out is the worker as well as the target, as this method is const. It must have this
    // pyramid's level sizes, which transformToLuminance ensures by passing a copy.
    for (int k = 0; k < levelCount() && k < out.levelCount(); ++k) {
        const XYGradient *in = level(k).data();
        XYGradient *o = out.level(k).data();
        TonemapParallel::run(out, level(k).size(), TonemapParallel::kChunk, [&](qint64 first, qint64 last) {
            for (qint64 i = first; i < last; ++i) {
                o[i].x = calculateScaleFactor(in[i].x);
                o[i].y = calculateScaleFactor(in[i].y);
            }
        });
    }
}

// Both components of every element through the transducer t.
template <typename Transform>
void mantiukTransform(PyramidT &pp, const Transform &t)
{
    mantiukEachElement(pp, [&t](XYGradient &g, qint64) {
        g.x = t(g.x);
        g.y = t(g.y);
    });
}

void PyramidT::transformToR(float detail)
{
    mantiukTransform(*this, TransformToR(detail));
}

void PyramidT::transformToG(float detail)
{
    mantiukTransform(*this, TransformToG(detail));
}

void PyramidT::scale(float factor)
{
    mantiukEachElement(*this, [factor](XYGradient &g, qint64) {
        g.x *= factor;
        g.y *= factor;
    });
}

// The transducer and the weights.

TransformToR::TransformToR(float detail) : factor(detail * kLn10) {}

float TransformToR::operator()(float gradient) const
{
    const float w = float(std::pow(10.0, double(std::fabs(gradient) * factor)) - 1.0);
    const float r = transducerLookup(kTransducerContrast, kTransducerResponse, w);
    // Only the size of the gradient goes through the table, and its sign is put back here, so
    // opposite gradients get opposite responses. A gradient of 0 or NaN gives 0.
    return gradient < 0.0f ? -r : (gradient > 0.0f ? r : 0.0f);
}

TransformToG::TransformToG(float detail) : factor(1.0f / (detail * kLn10)) {}

float TransformToG::operator()(float response) const
{
    const float w = transducerLookup(kTransducerResponse, kTransducerContrast, std::fabs(response));
    const float g = logf(w + 1.0f) * factor;
    return response < 0.0f ? -g : (response > 0.0f ? g : 0.0f);
}

float calculateScaleFactor(float g)
{
    // The floor of 0.001 keeps the factor finite where there is no gradient, and NaN is treated as
    // that floor. Small gradients weigh most: 0.001 or less gives about 1060, a gradient of 1
    // about 25.8.
    const float a = std::isnan(g) ? 0.001f : std::max(std::fabs(g), 0.001f);
    return 1.0f / (powf(a, 0.537756f) * 0.038737f);
}

// Resampling.

void matrixDownsample(size_t cols, size_t rows, const float *in, float *out)
{
    // These matrix functions run on the calling thread: they hand all output rows at once to the
    // row functions that downsampleOn and upsampleOn share out in bands.
    if (cols % 2 == 0 && rows % 2 == 0)
        matrixDownsampleSimple(cols, rows, in, out);
    else
        matrixDownsampleFull(cols, rows, in, out);
}

void matrixDownsampleSimple(size_t cols, size_t rows, const float *in, float *out)
{
    downsampleSimpleRows(cols, in, out, 0, rows / 2);
}

void matrixDownsampleFull(size_t cols, size_t rows, const float *in, float *out)
{
    downsampleFullRows(cols, rows, in, out, 0, rows / 2);
}

void matrixUpsample(size_t cols, size_t rows, const float *in, float *out)
{
    if (cols % 2 == 0 && rows % 2 == 0)
        matrixUpsampleSimple(int(cols), int(rows), in, out);
    else
        matrixUpsampleFull(cols, rows, in, out);
}

void matrixUpsampleSimple(int cols, int rows, const float *in, float *out)
{
    upsampleSimpleRows(cols, in, out, 0, rows);
}

void matrixUpsampleFull(size_t cols, size_t rows, const float *in, float *out)
{
    upsampleFullRows(cols, rows, in, out, 0, rows);
}

// The solver.

void multiplyA(PyramidT &pp, const PyramidT &weights, const Array2D<float> &x, Array2D<float> &out)
{
    // Applies the solver's matrix A to x without storing it: gradients of x on all levels, times
    // the weights, and their summed divergence into out. The gradients pp held before are
    // overwritten, so whatever is needed from them has to be taken first.
    pp.computeGradients(x, 0, 0);
    pp.multiply(weights);
    pp.computeSumOfDivergence(out);
}

// Conjugate gradients for A x = b, starting from the x handed in and leaving the answer there. The
// result is the number of iterations, 0 when there is nothing to do, or -1 when sizes disagree, x
// is empty or a scratch plane cannot be had.
int lincg(PyramidT &pp, PyramidT &weights, const Array2D<float> &b, Array2D<float> &x, int itmax, float tol)
{
    const qint64 cols = x.getCols(), rows = x.getRows(), n = x.size();
    if (n == 0 || b.getCols() != cols || b.getRows() != rows)
        return -1;
    auto r = mantiukPlane(cols, rows), p = mantiukPlane(cols, rows), Ap = mantiukPlane(cols, rows),
         best = mantiukPlane(cols, rows);
    if (!r || !p || !Ap || !best)
        return -1;
    float *xv = x.data(), *rv = r->data(), *pv = p->data(), *apv = Ap->data(), *bestv = best->data();
    const float *bv = b.data();
    // Whole-vector steps in chunks on the filter threads.
    const auto each = [&pp, n](const auto &step) {
        TonemapParallel::run(pp, n, TonemapParallel::kChunk, [&step](qint64 first, qint64 last) {
            for (qint64 i = first; i < last; ++i)
                step(i);
        });
    };
    const auto copy = [&each](const float *from, float *to) { each([from, to](qint64 i) { to[i] = from[i]; }); };

    const float bnorm2 = mantiukDot(pp, bv, bv, n);
    // r becomes b - A x, the residual of the starting x, and serves as the first direction p. best
    // keeps the x to fall back on, at first the starting one.
    multiplyA(pp, weights, x, *r);
    each([&](qint64 i) { rv[i] = bv[i] - rv[i]; });
    float rdotr = mantiukDot(pp, rv, rv, n);
    copy(rv, pv);
    copy(xv, bestv);
    if (itmax < 1)
        return 0;
    // Nothing to solve for: x stays.
    if (!(bnorm2 > 0.0f) || !std::isfinite(bnorm2))
        return 0;

    // Squared because the loop compares squared lengths: a tolerance of 0.005 ends it once r.r /
    // b.b is below 0.000025.
    const float tol2 = tol * tol;
    float rdotrBest = rdotr;
    int backwards = 0;
    int iterations = 0;
    while (iterations < itmax) {
        ++iterations;
        multiplyA(pp, weights, *p, *Ap);
        const float pAp = mantiukDot(pp, pv, apv, n);
        // No step to take along p: the best iterate stands.
        if (!(pAp != 0.0f) || !std::isfinite(pAp))
            break;
        const float alpha = rdotr / pAp;
        each([&](qint64 i) { rv[i] = rv[i] - alpha * apv[i]; });
        const float rdotrNext = mantiukDot(pp, rv, rv, n);
        // rdotr belongs to the x before this step, so that x has to be saved before it is moved
        // below. It is saved only at the start of a run of growing residuals, and only if it beats
        // the best so far.
        if (rdotrNext > rdotr) {
            if (rdotr < rdotrBest && backwards == 0) {
                copy(xv, bestv);
                rdotrBest = rdotr;
            }
            ++backwards;
        } else {
            backwards = 0;
        }
        each([&](qint64 i) { xv[i] = xv[i] + alpha * pv[i]; });
        if (rdotrNext / bnorm2 < tol2) {
            rdotr = rdotrNext;
            break;
        }
        if (backwards < 4) {
            const float beta = rdotrNext / rdotr;
            each([&](qint64 i) { pv[i] = rv[i] + beta * pv[i]; });
            rdotr = rdotrNext;
        } else {
            // After four growing residuals in a row the search restarts from the best x. The
            // residual is computed afresh with multiplyA, which also drops the rounding error
            // gathered by the running updates, and p becomes that residual.
            copy(bestv, xv);
            multiplyA(pp, weights, x, *r);
            each([&](qint64 i) { rv[i] = bv[i] - rv[i]; });
            rdotrBest = mantiukDot(pp, rv, rv, n);
            copy(rv, pv);
            backwards = 0;
            rdotr = rdotrBest;
        }
    }
    // The last steps may have ended worse than the best one. The negated comparison makes a NaN
    // residual fall back to best as well.
    if (!(rdotr <= rdotrBest))
        copy(bestv, xv);
    return iterations;
}

int transformToLuminance(PyramidT &pp, Array2D<float> &x, int itmax, float tol)
{
    if (pp.levelCount() == 0)
        return 0;
    PyramidT weights(pp);
    if (!weights.isValid())
        return -1;
    // The weights must come from the target gradients before multiply alters them, and b must be
    // summed before lincg, whose multiplyA calls reuse pp as scratch. b goes through the same
    // weights and divergence as A x, so the solver looks for an x whose weighted gradients have
    // the target's divergence.
    pp.computeScaleFactors(weights);
    pp.multiply(weights);
    auto b = mantiukPlane(x.getCols(), x.getRows());
    if (!b)
        return -1;
    pp.computeSumOfDivergence(*b);
    return lincg(pp, weights, *b, x, itmax, tol);
}

// Gives each gradient a new length, contrastFactor times its rank share among all levels, and
// keeps its direction. Of four gradients sized 0.1, 0.2, 0.4 and 0.8 the third has the share 2 / 4
// = 0.5, so a factor of 2 makes its length 1 and scales it by 2.5. The shortest has the share 0
// and shrinks to 0.
bool contrastEqualization(PyramidT &pp, float contrastFactor)
{
    struct Record
    {
        float magnitude;
        float cdf;
        size_t index;
    };
    size_t total = 0;
    for (const auto &l : pp.levels)
        total += size_t(l->size());
    std::vector<Record> records;
    std::vector<float> cdf;
    try {
        records.resize(total);
        cdf.resize(total);
    } catch (const std::bad_alloc &) {
        return false;
    }
    // index runs on across the levels, finest first. The last loop walks in the same order, which
    // is what ties a sorted record back to its gradient.
    size_t index = 0;
    for (const auto &l : pp.levels)
        for (qint64 i = 0, n = l->size(); i < n; ++i, ++index) {
            const XYGradient &g = (*l)(i);
            records[index] = {float(std::sqrt(double(g.x) * g.x + double(g.y) * g.y)), 0.0f, index};
        }
    std::sort(records.begin(), records.end(),
              [](const Record &a, const Record &b) { return a.magnitude < b.magnitude; });
    const float step = 1.0f / float(total);
    // Each rank's share, put back in level order.
    for (size_t j = 0; j < total; ++j)
        cdf[records[j].index] = float(j) * step;
    std::vector<float> magnitude(total);
    for (size_t j = 0; j < total; ++j)
        magnitude[records[j].index] = records[j].magnitude;
    records.clear();
    records.shrink_to_fit();
    index = 0;
    for (auto &l : pp.levels)
        for (qint64 i = 0, n = l->size(); i < n; ++i, ++index) {
            // A zero gradient has no direction to scale and would divide by 0, so it stays 0
            // whatever its rank.
            if (magnitude[index] == 0.0f)
                continue;
            const float s = (cdf[index] * contrastFactor) / magnitude[index];
            XYGradient &g = (*l)(i);
            g.x *= s;
            g.y *= s;
        }
    return true;
}

// The operator.

void FilterTonemappingEngine::run_hdr_mantiuk06(const QImage &src, QImage &dst, float gamma, float scale,
                                                float saturation, float detail, bool conteq)
{
    progress.clear();
    progress.analyze(stageTable(Stages::Mantiuk06));
    mantiukIterations = 0;
    // Without a level of at least 3 x 3 there are no gradients to work on.
    if (std::min(src.width(), src.height()) < 3) {
        dst = src;
        return;
    }
    if (!run_prepare(src, gamma)) {
        dst = src;
        return;
    }
    if (isAborted())
        return;
    // The sign carries the mode from here on: positive means plain scaling, anything else
    // equalisation with -fc as the factor.
    const float fc = conteq ? -scale : scale;
    const qint64 w = gray.getCols(), h = gray.getRows(), n = gray.size();
    float minlum = 0.0f, maxlum = 0.0f;
    const QPair<double, double> minmax = progress.range("minmax");
    getMinMax(gray.data(), int(w), int(h), minlum, maxlum, int(minmax.first), int(minmax.second));
    // A black photo has no luminance to divide by.
    if (!(maxlum > 0.0f) || !std::isfinite(maxlum)) {
        dst = src;
        return;
    }
    const QVariantMap keys = {
        {QStringLiteral("red"), bandAddress(red.data())},   {QStringLiteral("green"), bandAddress(green.data())},
        {QStringLiteral("blue"), bandAddress(blue.data())}, {QStringLiteral("gray"), bandAddress(gray.data())},
        {QStringLiteral("maxlum"), maxlum},                 {QStringLiteral("width"), int(w)},
        {QStringLiteral("height"), int(h)},
    };
    _runPlaneRows("MantiukNormalizeRGBL", keys, w, h, int(h), progress.range("normalize"));
    if (isAborted())
        return;
    // A constant luminance has no gradients: nothing to solve for or to fit.
    const auto spread = std::minmax_element(gray.data(), gray.data() + n);
    if (!(*spread.second > *spread.first)) {
        dst = src;
        return;
    }

    const QPair<double, double> pyramidRange = progress.range("pyramid");
    // PyramidT takes rows before columns, unlike Array2D::resize, which takes columns first.
    PyramidT pp{size_t(h), size_t(w)};
    if (!pp.isValid()) {
        dst = src;
        return;
    }
    pp.setController(controller());
    pp.setProgress(int(pyramidRange.first), int(pyramidRange.second));
    const QPair<double, double> gradient = progress.range("gradient");
    pp.computeGradients(gray, int(gradient.first), int(gradient.second));
    if (isAborted())
        return;
    progress.range("transformR");
    pp.transformToR(detail);
    progress.range("scale");
    if (fc > 0.0f) {
        pp.scale(fc);
    } else if (!contrastEqualization(pp, -fc)) {
        dst = src;
        return;
    }
    if (isAborted())
        return;
    progress.range("transformG");
    pp.transformToG(detail);
    if (isAborted())
        return;
    progress.range("transformLum");
    // gray is both the starting x and the place of the answer, so the photo's own log luminance is
    // the first guess. The solver stops after 200 iterations at the latest.
    mantiukIterations = transformToLuminance(pp, gray, 200, 0.005f);
    if (isAborted())
        return;
    if (mantiukIterations < 0) {
        dst = src;
        return;
    }

    // The rebuilt log luminance fitted so that its 0.1 % point lands at -2.3 and
    // its 99.9 % point at 0.
    std::vector<float> sorted;
    try {
        sorted.assign(gray.data(), gray.data() + n);
    } catch (const std::bad_alloc &) {
        dst = src;
        return;
    }
    const float m = float(n - 1);
    const float low = 0.1f * m * 0.01f;
    const float high = m * 99.9f * 0.01f;
    // The values at the positions the fit reads, as a full sort would give them.
    auto valueAt = [&sorted](float t) {
        const size_t fl = size_t(std::floor(t)), ce = size_t(std::ceil(t));
        const float fr = t - float(fl);
        // nth_element puts the value of rank fl in its place with nothing smaller after it, so the
        // next rank is the minimum of the rest. A position of 2.25 mixes 0.75 of rank 2 with 0.25
        // of rank 3. The second call works just as well on the order left by the first.
        std::nth_element(sorted.begin(), sorted.begin() + qint64(fl), sorted.end());
        const float a = sorted[fl];
        const float b = ce == fl ? a : *std::min_element(sorted.begin() + qint64(fl) + 1, sorted.end());
        return (1.0f - fr) * a + fr * b;
    };
    const float lo = valueAt(low);
    const float hi = valueAt(high);
    sorted.clear();
    sorted.shrink_to_fit();
    if (!(hi > lo) || !std::isfinite(hi - lo)) {
        dst = src;
        return;
    }
    // For lo = -4 and hi = 0.6, k is 0.5 and a value of -1.7 becomes -1.15. Values outside the two
    // percentiles are not clamped, so the brightest samples end above 0.
    const float k = (1.0f / (hi - lo)) * 2.3f;
    float *l = gray.data();
    float *planes[3] = {red.data(), green.data(), blue.data()};
    TonemapParallel::run(*this, n, TonemapParallel::kChunk, [&](qint64 first, qint64 last) {
        for (qint64 i = first; i < last; ++i)
            l[i] = (l[i] - lo) * k - 2.3f;
    });
    if (isAborted())
        return;
    TonemapParallel::run(*this, n, TonemapParallel::kChunk, [&](qint64 first, qint64 last) {
        for (qint64 i = first; i < last; ++i) {
            // l = 0 gives Y = 1 and l = -2.3 gives 0.005. A channel value of 1 with l = -1.15
            // gives v = 0.0708, which is above the linear part and is coded as about 0.295.
            // Saturation is applied before the luminance is multiplied in, so it does not alter Y.
            const float Y = powf(10.0f, l[i]);
            for (float *plane : planes) {
                const float v = powf(plane[i], saturation) * Y;
                plane[i] = v <= 0.0031308f ? v * 12.92f : 1.055f * powf(v, 0.41666666f) - 0.055f;
            }
        }
    });
    if (isAborted())
        return;
    run_result(src, dst);
}
