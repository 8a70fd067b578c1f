/*
 * Runs the inner loops of image stacking on matrices the caller owns and has already allocated. A
 * kernel fetches its pointers from the band, compares types and sizes, and returns without writing
 * when they do not fit. Otherwise it takes the band's index range, in nearly all cases clipped to
 * the matrix, and processes it row by row. Bands write separate rows and so need no lock; the
 * squared-difference sum is the exception and is merged once per band. The layer choice, the
 * expansion and the clearing depend on each other: the first two write only part of their
 * destination and count on zeros elsewhere.
 */
#include "FilterKernelRegistry.h"
#include "ImageStacksBody.h"
#include "KernelSimd.h"
#include "KernelStacks.h"

#include <opencv2/core.hpp>

#include <QImage>
#include <QString>
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstring>
#include <cmath>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

// The per-pixel and per-item work of image stacking: the choice of the sharpest
// layer and its Laplacian, the similarity sum of two images, the runner of the
// stacking code's parallel bodies, the five-tap convolution, resampling, grey
// conversion, zero-insertion expand and decimation, float matrices to ARGB32 and
// clearing. Matrices arrive as addresses of the caller's cv::Mat objects, layer
// lists as addresses of QVector<cv::Mat>. "ImageStacksPSNR" and
// "ImageStacksResult" run over pixel rows ("startY" .. "endY"), the others over
// index bands ("startN" .. "endN"). Only the layer choice and the Laplacian
// selection stop early on a cancel; the others finish their band.

namespace {

using KernelStacks::Units;

// Upper limit of the "width" parameter; three elements per column still fit easily in an int.
constexpr int kStacksMaxWidth = 1 << 20;

bool stacksMatrix(const cv::Mat *m)
{
    // Null is tested first, so callers can go on to type() and rows in the same condition. The
    // element type is left to them.
    return m && !m->empty() && m->dims == 2;
}

// Round half up (floor(v + 0.5)) and clamp to 0 .. 255; NaN gives 0.
inline int stacksByte(float v)
{
    const float r = std::floor(v + 0.5f);
    // The comparisons come before the conversion because turning NaN or a huge float into int is
    // undefined. 254.5 gives 255, and -3 gives 0.
    return r >= 255.0f ? 255 : (r > 0.0f ? int(r) : 0);
}

// Writes, for each pixel, the index of the layer with the largest value. The layers are
// single-channel float matrices of the destination's size; the result is a 16-bit index map, the
// element form that kernelISLaplacianResult reads.
void kernelFocusStacksArgmax(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const QVector<cv::Mat> *src = KernelStacks::layers(band, "src");
    cv::Mat *dst = KernelStacks::object<cv::Mat>(band, "dst");
    if (!src || src->isEmpty() || !stacksMatrix(dst) || dst->type() != CV_16UC1)
        return;
    const int width = dst->cols;
    const int layers = src->size();
    // Row pointers of the layers, refilled for each row. The vector belongs to this band, so bands
    // do not overwrite each other's pointers.
    std::vector<const float *> rows(size_t(layers), nullptr);
    for (const cv::Mat &m : *src) {
        if (m.type() != CV_32FC1 || m.rows != dst->rows || m.cols != width)
            return;
    }
    Units u = KernelTonemap::indexUnits(req, band, runner);
    u.first = std::max(u.first, 0);
    u.last = std::min(u.last, dst->rows);
    KernelStacks::eachRow(runner, u, true, [&](int y) {
        for (int i = 0; i < layers; ++i)
            rows[size_t(i)] = (*src)[i].ptr<float>(y);
        uint16_t *d = dst->ptr<uint16_t>(y);
        for (int x = 0; x < width; ++x) {
            int best = 0;
            float m = rows[0][x];
            for (int i = 1; i < layers; ++i) {
                const float v = rows[size_t(i)][x];
                // Strictly greater, so a tie keeps the lower index: values 3, 7, 7 choose layer 1.
                // A NaN in a later layer never wins.
                if (v > m) {
                    best = i;
                    m = v;
                }
            }
            // Index 0 is not written. The destination has to be zero beforehand, or a pixel won by
            // layer 0 keeps its old index.
            if (best != 0)
                d[x] = uint16_t(best);
        }
    });
}

// Gathers each output pixel from the layer its index names. Here the index map and the destination
// are bare buffers without row padding: row y starts at y * width indices and at y * width * 3
// floats, so width has to equal the layers' column count.
void kernelISLaplacianResult(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    const QVector<cv::Mat> *laplacians = KernelStacks::layers(band, "laplacians");
    const auto *best = KernelStacks::object<const uint16_t>(band, "best_re");
    auto *dst = KernelStacks::object<float>(band, "dst");
    if (!laplacians || laplacians->isEmpty() || !best || !dst || width < 1)
        return;
    const int layers = laplacians->size();
    for (const cv::Mat &m : *laplacians) {
        if (m.type() != CV_32FC3 || m.cols != width || !m.isContinuous())
            return;
    }
    Units u = KernelTonemap::indexUnits(req, band, runner);
    u.first = std::max(u.first, 0);
    u.last = std::min(u.last, laplacians->first().rows);
    std::vector<const float *> rows(size_t(layers), nullptr);
    KernelStacks::eachRow(runner, u, true, [&](int y) {
        for (int i = 0; i < layers; ++i)
            rows[size_t(i)] = (*laplacians)[i].ptr<float>(y);
        const uint16_t *b = best + qint64(y) * width;
        float *d = dst + qint64(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            // An index past the list falls back to layer 0: with five layers, 7 reads layer 0.
            const int layer = b[x] < layers ? b[x] : 0;
            const float *s = rows[size_t(layer)] + x * 3;
            d[x * 3] = s[0];
            d[x * 3 + 1] = s[1];
            d[x * 3 + 2] = s[2];
        }
    });
}

// Mean squared difference of red, green and blue between the request's source
// and the image behind "image", read mirrored where it is smaller.
void kernelImageStacksPSNR(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    // The result is a sum over pixels, added to *value; nothing here divides by the pixel count or
    // takes a logarithm. The caller has to set *value before the first band starts.
    const QImage *image = KernelStacks::object<const QImage>(band, "image");
    auto *value = KernelStacks::object<double>(band, "value");
    if (!image || image->isNull() || image->depth() != 32 || !value || !req->src || req->srcWidth < 1)
        return;
    const int w1 = req->srcWidth, w2 = image->width(), h2 = image->height();
    Units u = KernelTonemap::units(req, band, runner, QStringLiteral("startY"), QStringLiteral("endY"));
    u.first = std::max(u.first, 0);
    u.last = std::min(u.last, req->srcHeight);
    std::vector<int> psnrColumns(static_cast<size_t>(w1));
    // Columns past the image's width run back from its right edge: for w2 = 4, x = 4 reads column
    // 3 and x = 7 reads column 0. The table is built once since it is the same for every row; rows
    // are folded by the same formula below.
    for (int x = 0; x < w1; ++x)
        psnrColumns[size_t(x)] = x < w2 ? x : (2 * w2 - 1 - (x % (2 * w2))) % w2;
    double sum = 0.0;
    KernelStacks::eachRow(runner, u, false, [&](int y) {
        int a = std::abs(y);
        if (a >= h2)
            a = (2 * h2 - 1 - (a % (2 * h2))) % h2;
        const uchar *p = req->src + qint64(y) * req->srcBytesPerLine;
        const uchar *q = image->constScanLine(a);
        for (int x = 0; x < w1; ++x) {
            const uchar *c = q + (x < w2 ? x : psnrColumns[size_t(x)]) * 4;
            const double dr = std::abs(int(p[x * 4 + 2]) - int(c[2]));
            const double dg = std::abs(int(p[x * 4 + 1]) - int(c[1]));
            const double db = std::abs(int(p[x * 4]) - int(c[0]));
            // The mean over the three channels: differences of 3, 0 and 0 add 3 to the sum.
            sum += (dr * dr + dg * dg + db * db) / 3.0;
        }
    });
    // Bands add to one shared double, so each keeps a private sum and merges it a single time at
    // its end.
    KernelTonemap::merge(runner, [&] { *value += sum; });
}

// Runs a parallel body one index at a time. The "func" text has to equal the body's own name,
// otherwise nothing runs. The indices are not clipped, as the kernel has no matrix to measure them
// against; startN and endN must already suit the body.
void kernelImageStacksFunc(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    auto *body = KernelStacks::object<ImageStacksBody>(band, "invoker");
    if (!body || band.value(QStringLiteral("func")).toString() != body->bodyName())
        return;
    const Units u = KernelTonemap::indexUnits(req, band, runner);
    KernelStacks::eachRow(runner, u, false, [&](int i) {
        // runRange is called on a fresh copy for each index, not on the body the bands share; the
        // copy is owned here and deleted after its one index.
        std::unique_ptr<ImageStacksBody> copy(body->copyBody());
        copy->runRange(i, i + 1);
    });
}

// Convolves rows or columns of a float matrix with a one-dimensional kernel, mirroring at the
// borders. Source and destination must be different buffers: a destination row is cleared before
// its taps are read. The destination has to be continuous because its rows are addressed by offset
// from the first element.
void kernelImageStacksConv(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const cv::Mat *src = KernelStacks::object<const cv::Mat>(band, "src");
    const cv::Mat *kernel = KernelStacks::object<const cv::Mat>(band, "kernel");
    cv::Mat *dst = KernelStacks::object<cv::Mat>(band, "dst");
    if (!stacksMatrix(src) || !stacksMatrix(kernel) || !stacksMatrix(dst) || src->depth() != CV_32F ||
        kernel->type() != CV_32FC1 || !kernel->isContinuous() || dst->type() != src->type() ||
        dst->rows != src->rows || dst->cols != src->cols || !dst->isContinuous())
        return;
    const int cn = src->channels();
    if (cn != 1 && cn != 3)
        return;
    // The kernel may be a row or a column; being continuous, it reads as a plain array either way.
    // The loops use 2r + 1 coefficients, so its length has to be odd: five taps give r = 2.
    const int taps = std::max(kernel->rows, kernel->cols);
    const int r = taps / 2;
    const float *k = kernel->ptr<float>();
    const int rows = src->rows, cols = src->cols;
    // Direction 0 runs down the columns; any other value runs along the rows.
    const bool vertical = band.value(QStringLiteral("direction")).toInt() == 0;
    Units u = KernelTonemap::indexUnits(req, band, runner);
    u.first = std::max(u.first, 0);
    u.last = std::min(u.last, rows);
    std::vector<const float *> lines(size_t(2 * r + 1));
    const int n = cols * cn;
    // Columns whose taps stay inside the row: a plain sum over the elements.
    const int innerFirst = std::min(r, cols), innerLast = std::max(innerFirst, cols - r);
    KernelStacks::eachRow(runner, u, false, [&](int y) {
        float *d = dst->ptr<float>() + qint64(y) * n;
        if (vertical) {
            // The tap rows are found once per output row, mirrored at top and bottom. After that,
            // channels need no separate handling, since each element only meets the same element
            // of other rows.
            for (int t = 0; t <= 2 * r; ++t)
                lines[size_t(t)] = src->ptr<float>(KernelStacks::mirror(y - r + t, rows));
            std::fill(d, d + n, 0.0f);
            for (int t = 0; t <= 2 * r; ++t) {
                const float kt = k[t];
                const float *l = lines[size_t(t)];
                for (int i = 0; i < n; ++i)
                    d[i] += kt * l[i];
            }
            return;
        }
        const float *s = src->ptr<float>(y);
        // Near the left and right edge each tap's column is mirrored on its own, per channel.
        auto border = [&](int x) {
            for (int c = 0; c < cn; ++c) {
                float sum = 0.0f;
                for (int t = 0; t <= 2 * r; ++t)
                    sum += k[t] * s[KernelStacks::mirror(x - r + t, cols) * cn + c];
                d[x * cn + c] = sum;
            }
        };
        for (int x = 0; x < innerFirst; ++x)
            border(x);
        float *di = d + innerFirst * cn;
        const int count = (innerLast - innerFirst) * cn;
        std::fill(di, di + count, 0.0f);
        // The taps form the outer loop, so each pass is a straight run over neighbouring floats.
        // The terms are still added in tap order from 0, as in border().
        for (int t = 0; t <= 2 * r; ++t) {
            const float kt = k[t];
            const float *si = s + (innerFirst - r + t) * cn;
            for (int i = 0; i < count; ++i)
                di[i] += kt * si[i];
        }
        for (int x = innerLast; x < cols; ++x)
            border(x);
    });
}

// Matrices the resampling and grey conversion read: 8-bit or float, 1 or 3 channels.
bool stacksSampleType(int type)
{
    return type == CV_8UC1 || type == CV_8UC3 || type == CV_32FC1 || type == CV_32FC3;
}

// The bilinear sum of one channel: the four taps by their column and row weights,
// added in this order.
template <typename T>
LV_KERNEL_INLINE float stacksBilinear(const T *s0, const T *s1, int a, int b, float w0, float w1, float wy0,
                                      float wy1)
{
    // The two weights of each axis sum to 1. stacksBilinearRow3 multiplies and adds in the same
    // order, and has to keep doing so for its vector and scalar columns to round alike.
    return float(s0[a]) * w0 * wy0 + float(s0[b]) * w1 * wy0 + float(s1[a]) * w0 * wy1 + float(s1[b]) * w1 * wy1;
}

// The columns' taps (element offsets of the first channel) and weights of a
// bilinear row, the same for every row.
struct StacksColumns
{
    // Already multiplied by the channel count. These pointers borrow the vectors of
    // stacksResizeRows and are valid only while that call runs.
    const int *c0, *c1;
    const float *wx0, *wx1;
    int count;
    // Lets a row function tell which four-element loads stay inside the source row.
    int sourceColumns;
};

// One bilinear row of three channels: the four channels from each tap's element
// on taken as a vector, the last taken only where it stays inside the row, so
// the columns whose taps are below the source's last column and which are not
// the last column go four lanes at a time; stacksByte of each sum, lane by lane
// (t = v + 0.5 below 1 or NaN gives 0, from 255 gives 255, else truncated).
template <typename T>
LV_KERNEL_INLINE void stacksBilinearRow3(const T *s0, const T *s1, T *d, const StacksColumns &cols, float wy0,
                                         float wy1)
{
    typedef float v4f __attribute__((vector_size(16)));
    typedef int32_t v4i __attribute__((vector_size(16)));
    // First element of the last source column. For five columns it is 12: a tap at 9 loads
    // elements 9 to 12 of 15, while a tap at 12 would reach past the end.
    const int last = 3 * (cols.sourceColumns - 1);
    // memcpy allows loads at any element, without the alignment a vector pointer would need; bytes
    // are widened to float here.
    auto load = [](const T *p) LV_KERNEL_LAMBDA {
        if constexpr (std::is_same<T, float>::value) {
            v4f v;
            std::memcpy(&v, p, sizeof v);
            return v;
        } else {
            typedef T v4t __attribute__((vector_size(4 * sizeof(T))));
            v4t v;
            std::memcpy(&v, p, sizeof v);
            return __builtin_convertvector(v, v4f);
        }
    };
    const v4f one = v4f{} + 1.0f, top = v4f{} + 255.0f, zero = {};
    for (int x = 0; x < cols.count; ++x) {
        const int a = cols.c0[x], b = cols.c1[x];
        const float w0 = cols.wx0[x], w1 = cols.wx1[x];
        // The last output column is excluded because the four-element store would write one
        // element beyond the row.
        if (x + 1 < cols.count && a < last && b < last) {
            const v4f v = load(s0 + a) * w0 * wy0 + load(s0 + b) * w1 * wy0 + load(s1 + a) * w0 * wy1 +
                          load(s1 + b) * w1 * wy1;
            const v4f t = v + 0.5f;
            // Written so that NaN fails the first comparison and becomes 0; clamping comes before
            // the conversion to int, which could not hold larger values.
            v4f held = t >= one ? t : zero;
            held = held < top ? held : top;
            const v4i bytes = __builtin_convertvector(held, v4i);
            // Four elements: the fourth is the next column's first, written again then.
            if constexpr (std::is_same<T, float>::value) {
                // Float images too receive whole numbers from 0 to 255, merely stored as floats.
                const v4f out = __builtin_convertvector(bytes, v4f);
                std::memcpy(d + 3 * x, &out, sizeof out);
            } else {
                typedef T v4t __attribute__((vector_size(4 * sizeof(T))));
                const v4t out = __builtin_convertvector(bytes, v4t);
                std::memcpy(d + 3 * x, &out, sizeof out);
            }
            continue;
        }
        // The remaining columns, one channel at a time, with the same rounding.
        for (int c = 0; c < 3; ++c)
            d[3 * x + c] = T(stacksByte(stacksBilinear(s0, s1, a + c, b + c, w0, w1, wy0, wy1)));
    }
}

LV_KERNEL_CLONES void stacksBilinearRowFloat3(const float *s0, const float *s1, float *d, const StacksColumns &cols,
                                              float wy0, float wy1)
{
    stacksBilinearRow3(s0, s1, d, cols, wy0, wy1);
}

LV_KERNEL_CLONES void stacksBilinearRowByte3(const uint8_t *s0, const uint8_t *s1, uint8_t *d,
                                             const StacksColumns &cols, float wy0, float wy1)
{
    stacksBilinearRow3(s0, s1, d, cols, wy0, wy1);
}

// Fills the destination rows of the band by sampling the source, either at the nearest pixel
// (interpolation 0) or bilinearly. Nearest copies the values unchanged, whereas bilinear rounds
// and clamps them to 0 .. 255, for float matrices as well.
template <typename T, int cn>
void stacksResizeRows(const cv::Mat &src, cv::Mat &dst, const Units &u, int interpolation, FilterThreadWorker *runner)
{
    const int sr = src.rows, sc = src.cols, dr = dst.rows, dc = dst.cols;
    // The corner pixels of both images coincide: 5 source and 9 destination columns give a step of
    // 4 / 8 = 0.5. A destination of one row or column would divide by zero, so it takes step 0 and
    // samples the first one.
    const double fy = dr > 1 ? double(sr - 1) / double(dr - 1) : 0.0;
    const double fx = dc > 1 ? double(sc - 1) / double(dc - 1) : 0.0;
    // One step past the end returns to the last index: for n = 5, 5 becomes 4 and 6 becomes 3.
    auto mirror = [](int i, int n) {
        i = std::abs(i);
        return i >= n ? std::max(0, 2 * n - 1 - i) : i;
    };
    // The columns' taps and weights, the same for every row.
    std::vector<int> c0(static_cast<size_t>(dc)), c1(static_cast<size_t>(dc));
    std::vector<float> wx0(static_cast<size_t>(dc)), wx1(static_cast<size_t>(dc));
    for (int x = 0; x < dc; ++x) {
        const float sx = float(x * fx);
        if (interpolation == 0) {
            // The second tap and the weights stay 0, as nearest sampling does not read them.
            c0[size_t(x)] = mirror(int(std::floor(sx + 0.5f)), sc) * cn;
            continue;
        }
        const int x0 = int(sx);
        int x1 = int(std::ceil(sx));
        // On a whole position, floor and ceiling agree and both weights would be 0, giving black.
        // Moving the second tap on by one yields weights 1 and 0: sx = 4 uses columns 4 and 5, the
        // latter mirrored and without effect. The rows below do the same.
        if (x1 == x0)
            x1 = x0 + 1;
        c0[size_t(x)] = mirror(x0, sc) * cn;
        c1[size_t(x)] = mirror(x1, sc) * cn;
        wx0[size_t(x)] = float(x1) - sx;
        wx1[size_t(x)] = sx - float(x0);
    }
    const StacksColumns columns{c0.data(), c1.data(), wx0.data(), wx1.data(), dc, sc};
    KernelStacks::eachRow(runner, u, false, [&](int y) {
        const float sy = float(y * fy);
        T *d = dst.ptr<T>(y);
        if (interpolation == 0) {
            const T *s = src.ptr<T>(mirror(int(std::floor(sy + 0.5f)), sr));
            for (int x = 0; x < dc; ++x) {
                const T *p = s + c0[size_t(x)];
                for (int c = 0; c < cn; ++c)
                    d[x * cn + c] = p[c];
            }
            return;
        }
        const int y0 = int(sy);
        int y1 = int(std::ceil(sy));
        if (y1 == y0)
            y1 = y0 + 1;
        const T *s0 = src.ptr<T>(mirror(y0, sr));
        const T *s1 = src.ptr<T>(mirror(y1, sr));
        const float wy0 = float(y1) - sy, wy1 = sy - float(y0);
        // Three channels go through the vector rows; the loop after this serves single-channel
        // matrices.
        if constexpr (cn == 3) {
            if constexpr (std::is_same<T, float>::value)
                stacksBilinearRowFloat3(s0, s1, d, columns, wy0, wy1);
            else
                stacksBilinearRowByte3(s0, s1, d, columns, wy0, wy1);
            return;
        }
        for (int x = 0; x < dc; ++x) {
            const int a = c0[size_t(x)], b = c1[size_t(x)];
            for (int c = 0; c < cn; ++c)
                d[x * cn + c] = T(stacksByte(stacksBilinear(s0, s1, a + c, b + c, wx0[size_t(x)], wx1[size_t(x)], wy0, wy1)));
        }
    });
}

// The scale follows from the two matrix sizes alone. Of the "interpolation" values that the
// parameter admits, 0 means nearest and 3 bilinear; 1 and 2 leave the destination untouched.
void kernelImageStacksResize(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const cv::Mat *src = KernelStacks::object<const cv::Mat>(band, "src");
    cv::Mat *dst = KernelStacks::object<cv::Mat>(band, "dst");
    const int interpolation = band.value(QStringLiteral("interpolation")).toInt();
    if (!stacksMatrix(src) || !stacksMatrix(dst) || dst->type() != src->type() || !stacksSampleType(src->type()) ||
        (interpolation != 0 && interpolation != 3))
        return;
    Units u = KernelTonemap::indexUnits(req, band, runner);
    u.first = std::max(u.first, 0);
    u.last = std::min(u.last, dst->rows);
    // stacksSampleType has admitted only 8-bit or float with one or three channels, so these four
    // instantiations cover every case.
    const bool three = src->channels() == 3;
    if (src->depth() == CV_8U)
        (three ? stacksResizeRows<uint8_t, 3> : stacksResizeRows<uint8_t, 1>)(*src, *dst, u, interpolation, runner);
    else
        (three ? stacksResizeRows<float, 3> : stacksResizeRows<float, 1>)(*src, *dst, u, interpolation, runner);
}

// Grey of three-channel rows: float sources by the float weights, bytes by the
// 14-bit integer weights; byte destinations keep the truncated low eight bits.
template <typename S, typename D, bool Divide>
void stacksGrayRows(const cv::Mat &src, cv::Mat &dst, const Units &u, float div, FilterThreadWorker *runner)
{
    // Channels are stored blue, green, red. The integer weights sum to 16384 = 2^14, so white
    // stays 255, and a pure red of 255 gives 4899 * 255 >> 14 = 76.
    const int cols = src.cols;
    KernelStacks::eachRow(runner, u, false, [&](int y) {
        const S *p = src.ptr<S>(y);
        D *d = dst.ptr<D>(y);
        for (int x = 0; x < cols; ++x) {
            float g;
            if constexpr (std::is_same<S, float>::value)
                g = p[x * 3 + 2] * 0.299f + (p[x * 3 + 1] * 0.587f + p[x * 3] * 0.114f);
            else
                g = float((4899 * p[x * 3 + 2] + 9617 * p[x * 3 + 1] + 1868 * p[x * 3]) >> 14);
            if constexpr (Divide)
                g /= div;
            if constexpr (std::is_same<D, float>::value) {
                d[x] = g;
            } else {
                // The test keeps the conversion to int64_t defined; NaN, infinity and huge values
                // give 0. The result wraps instead of clamping: 300 is stored as 44 and -1 as 255.
                const int64_t t = std::isfinite(g) && std::fabs(g) < 9.2e18f ? int64_t(g) : 0;
                d[x] = uint8_t(uint64_t(t) & 0xff);
            }
        }
    });
}

template <bool Divide>
void stacksGrayFor(const cv::Mat &src, cv::Mat &dst, const Units &u, float div, FilterThreadWorker *runner)
{
    // Turns the run-time depths into template types. The caller admits only 8-bit and float
    // matrices, so "not float" means bytes here.
    if (src.depth() == CV_32F) {
        if (dst.depth() == CV_32F)
            stacksGrayRows<float, float, Divide>(src, dst, u, div, runner);
        else
            stacksGrayRows<float, uint8_t, Divide>(src, dst, u, div, runner);
    } else {
        if (dst.depth() == CV_32F)
            stacksGrayRows<uint8_t, float, Divide>(src, dst, u, div, runner);
        else
            stacksGrayRows<uint8_t, uint8_t, Divide>(src, dst, u, div, runner);
    }
}

void kernelImageStacksGray(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const cv::Mat *src = KernelStacks::object<const cv::Mat>(band, "src");
    cv::Mat *dst = KernelStacks::object<cv::Mat>(band, "dst");
    if (!stacksMatrix(src) || !stacksMatrix(dst) || (src->type() != CV_8UC3 && src->type() != CV_32FC3) ||
        (dst->type() != CV_8UC1 && dst->type() != CV_32FC1) || dst->rows != src->rows || dst->cols != src->cols)
        return;
    // A missing or zero divisor counts as 1, which avoids dividing by zero.
    float div = band.value(QStringLiteral("div")).toFloat();
    if (div == 0.0f)
        div = 1.0f;
    Units u = KernelTonemap::indexUnits(req, band, runner);
    u.first = std::max(u.first, 0);
    u.last = std::min(u.last, src->rows);
    // A quotient by 1 is the value itself: that division is left out.
    if (div == 1.0f)
        stacksGrayFor<false>(*src, *dst, u, div, runner);
    else
        stacksGrayFor<true>(*src, *dst, u, div, runner);
}

// Copies source pixel (x, y) to (2x, 2y) and writes nothing between. Zero-insertion therefore
// relies on a destination cleared beforehand. Three source columns fill columns 0, 2 and 4, so
// five are enough, hence the 2n - 1 in the size check.
void kernelImageStacksExpand(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const cv::Mat *src = KernelStacks::object<const cv::Mat>(band, "src");
    cv::Mat *dst = KernelStacks::object<cv::Mat>(band, "dst");
    if (!stacksMatrix(src) || !stacksMatrix(dst) || src->type() != CV_32FC3 || dst->type() != CV_32FC3 ||
        dst->rows < 2 * src->rows - 1 || dst->cols < 2 * src->cols - 1)
        return;
    Units u = KernelTonemap::indexUnits(req, band, runner);
    u.first = std::max(u.first, 0);
    u.last = std::min(u.last, src->rows);
    const int cols = src->cols;
    KernelStacks::eachRow(runner, u, false, [&](int y) {
        const float *s = src->ptr<float>(y);
        float *d = dst->ptr<float>(2 * y);
        for (int x = 0; x < cols; ++x) {
            // Two pixels of three floats: a step of 6 per source column.
            d[x * 6] = s[x * 3];
            d[x * 6 + 1] = s[x * 3 + 1];
            d[x * 6 + 2] = s[x * 3 + 2];
        }
    });
}

// Keeps every second row and column, starting at 0, without any smoothing of its own. The band
// counts destination rows; four destination columns read source columns 0, 2, 4 and 6 and so need
// at least seven.
void kernelImageStacksReduce(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const cv::Mat *src = KernelStacks::object<const cv::Mat>(band, "src");
    cv::Mat *dst = KernelStacks::object<cv::Mat>(band, "dst");
    if (!stacksMatrix(src) || !stacksMatrix(dst) || src->type() != CV_32FC3 || dst->type() != CV_32FC3 ||
        2 * dst->rows - 1 > src->rows || 2 * dst->cols - 1 > src->cols)
        return;
    Units u = KernelTonemap::indexUnits(req, band, runner);
    u.first = std::max(u.first, 0);
    u.last = std::min(u.last, dst->rows);
    const int cols = dst->cols;
    KernelStacks::eachRow(runner, u, false, [&](int y) {
        const float *s = src->ptr<float>(2 * y);
        float *d = dst->ptr<float>(y);
        for (int x = 0; x < cols; ++x) {
            d[x * 3] = s[x * 6];
            d[x * 3 + 1] = s[x * 6 + 1];
            d[x * 3 + 2] = s[x * 6 + 2];
        }
    });
}

// A three-channel float matrix into the request's ARGB32 destination of its size.
void kernelImageStacksResult(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const cv::Mat *src = KernelStacks::object<const cv::Mat>(band, "src");
    if (!stacksMatrix(src) || src->type() != CV_32FC3 || !req->dst || src->cols != req->dstWidth ||
        src->rows != req->dstHeight)
        return;
    Units u = KernelTonemap::units(req, band, runner, QStringLiteral("startY"), QStringLiteral("endY"));
    u.first = std::max(u.first, 0);
    u.last = std::min(u.last, src->rows);
    const int cols = src->cols;
    KernelStacks::eachRow(runner, u, false, [&](int y) {
        const float *s = src->ptr<float>(y);
        auto *d = reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstBytesPerLine);
        for (int x = 0; x < cols; ++x) {
            // Element 0 is blue and element 2 red; the values are expected on the 0 .. 255 scale,
            // so 12.5 becomes 13 and 300 becomes 255.
            const uint32_t b = uint32_t(stacksByte(s[x * 3]));
            const uint32_t g = uint32_t(stacksByte(s[x * 3 + 1]));
            const uint32_t r = uint32_t(stacksByte(s[x * 3 + 2]));
            d[x] = 0xff000000u | (r << 16) | (g << 8) | b;
        }
    });
}

// Clears rows startN to endN - 1 without using the request or reporting progress. A missing endN
// reads as 0 and clears nothing.
void kernelImageStacksZero(FilterThreadWorkerReq *, const QVariantMap &band, FilterThreadWorker *)
{
    cv::Mat *dst = KernelStacks::object<cv::Mat>(band, "dst");
    if (!stacksMatrix(dst) || !dst->isContinuous())
        return;
    const int first = std::max(band.value(QStringLiteral("startN")).toInt(), 0);
    const int last = std::min(band.value(QStringLiteral("endN")).toInt(), dst->rows);
    // Bytes per row: 100 columns of three floats are 1200. Zero bytes also read as 0.0f, so one
    // fill serves integer and float matrices.
    const size_t line = size_t(dst->cols) * dst->elemSize();
    for (int y = first; y < last; ++y)
        std::fill_n(dst->ptr<uchar>(y), line, uchar(0));
}

// Bands split an index range here, not the rows of the request's image, which these kernels leave
// alone.
FilterParamSpec stacksItems()
{
    return FilterParamSpec().setBands(FilterParamSpec::Bands::Items);
}

FilterParamSpec stacksMatrices(std::initializer_list<const char *> names)
{
    // addPointer is called for its effect on s, so the caller can chain further parameters onto
    // the returned spec.
    FilterParamSpec s = stacksItems();
    for (const char *name : names)
        s.addPointer(QString::fromLatin1(name), true);
    return s;
}

} // namespace

// The element sizes match the kernel's addressing: one 16-bit index and three floats per pixel.
LV_FILTER_KERNEL("ISLaplacianResult", kernelISLaplacianResult, false,
                 stacksItems()
                     .addInt(QStringLiteral("width"), 0, 0, kStacksMaxWidth)
                     .addPointer(QStringLiteral("laplacians"), true)
                     .addBuffer(QStringLiteral("best_re"), int(sizeof(uint16_t)), 0, true)
                     .addBuffer(QStringLiteral("dst"), 3 * int(sizeof(float)), 0, true));
LV_FILTER_KERNEL("FocusStacksArgmax", kernelFocusStacksArgmax, false, stacksMatrices({"src", "dst"}));
LV_FILTER_KERNEL("ImageStacksPSNR", kernelImageStacksPSNR, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Rows)
                     .addPointer(QStringLiteral("image"), true)
                     .addBuffer(QStringLiteral("value"), 0, int(sizeof(double)), true));
LV_FILTER_KERNEL("ImageStacksFunc", kernelImageStacksFunc, false,
                 stacksItems().addText(QStringLiteral("func"), QString(), 64).addPointer(QStringLiteral("invoker"), true));
// The whole int range is admitted because the kernel only distinguishes 0 from everything else.
LV_FILTER_KERNEL("ImageStacksConv", kernelImageStacksConv, false,
                 stacksMatrices({"src", "kernel", "dst"}).addInt(QStringLiteral("direction"), 0, INT_MIN, INT_MAX));
LV_FILTER_KERNEL("ImageStacksResize", kernelImageStacksResize, false,
                 stacksMatrices({"src", "dst"}).addInt(QStringLiteral("interpolation"), 3, 0, 3));
LV_FILTER_KERNEL("ImageStacksGray", kernelImageStacksGray, false,
                 stacksMatrices({"src", "dst"}).addReal(QStringLiteral("div"), 1.0, -FLT_MAX, FLT_MAX));
LV_FILTER_KERNEL("ImageStacksExpand", kernelImageStacksExpand, false, stacksMatrices({"src", "dst"}));
LV_FILTER_KERNEL("ImageStacksReduce", kernelImageStacksReduce, false, stacksMatrices({"src", "dst"}));
// Bands follow image rows here, since the output is the request's own destination.
LV_FILTER_KERNEL("ImageStacksResult", kernelImageStacksResult, false,
                 FilterParamSpec().setBands(FilterParamSpec::Bands::Rows).addPointer(QStringLiteral("src"), true));
LV_FILTER_KERNEL("ImageStacksZero", kernelImageStacksZero, false, stacksMatrices({"dst"}));
