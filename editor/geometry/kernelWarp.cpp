// "Warp": the band passes of the mesh warp over the engine at "engine"
// (FilterTransformWarpEngine::TransformWarp) that the transform worker prepares.
// "func" picks the pass:
// - "calc": the source rows' displacements from the engine's edge lists, added
//   into its field, and the farthest any of them lands outside the grid, merged
//   into the engine's offsets under its mutex;
// - "calcImage": the source pixels (all of them with "order" -1, else those
//   inside "minX".."maxX" and "minY".."maxY" whose order-map byte is "order")
//   splatted into the band's rows of the engine's planes under pass id "maptype":
//   its bands are rows of the planes (the result's rows), not of the source, so
//   that each output pixel takes its sums from one thread in source order and the
//   planes come out the same at every thread count. With "passes" (a list of
//   maps of those keys) the passes run one after another over each block of rows
//   of a band, which leaves the planes of one dispatch for each. With "apply" the
//   passes splat into planes of the band's own, from zero, and each block's pixels
//   are made from them as "apply" makes them, those no splat reached transparent
//   (every pixel of the result is written): the engine needs no planes of its own
//   (only the result's size), and its planes, if it has any, stay as they are;
// - "apply": the planes of the band's destination rows turned into pixels; pixels
//   that no splat reached keep what they were.
// The engine's grid must have the source's size (and its planes the destination's,
// for "apply"); otherwise, and without an engine, nothing is done.

#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "FilterTransformWarpEngine.h"
#include "KernelBand.h"
#include "KernelSimd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using FilterTransformWarpEngine::TransformWarp;

// A displaced position truncated toward zero, held within what an int holds.
int warpWhole(double v)
{
    if (!(v > -1e9))
        return std::isnan(v) ? 0 : -1000000000;
    return v < 1e9 ? int(v) : 1000000000;
}

// One channel of an accumulated pixel: the sum over the weight in single
// precision, truncated, within 0..255.
int warpChannel(float sum, float weight)
{
    const float q = sum / weight;
    if (!(q > 0.0f))
        return 0;
    return q >= 256.0f ? 255 : int(q);
}

// One row of "apply": the pixels whose weight is not 0 from their sums, eight at
// a time with warpChannel's steps in each lane (the same quotients, the same
// truncation), the rest one at a time; with everyPixel those of weight 0 become
// transparent, else they keep what they were. The row is only written, never
// read: the first touch of a fresh result's page is then a write, which the
// kernel serves with a page of its own, instead of a read that maps the shared
// zero page and a write after it that copies it and stops the other threads to
// drop the mapping.
LV_KERNEL_CLONES void warpApplyRow(const float *red, const float *green, const float *blue, const float *alpha,
                                   const float *weight, quint32 *line, int width, bool everyPixel)
{
    using KernelSimd::v8f;
    using KernelSimd::v8i;
    using KernelSimd::v8u;
    auto load = [](const float *p) LV_KERNEL_LAMBDA {
        v8f v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    auto channel = [](v8f sum, v8f w) LV_KERNEL_LAMBDA {
        const v8f zero = {};
        const v8i full = v8i{} + 255;
        const v8f q = sum / w;
        const v8i whole = __builtin_convertvector(q > zero ? q : zero, v8i);
        return q >= zero + 256.0f ? full : whole;
    };
    auto eight = [&](int x) LV_KERNEL_LAMBDA {
        const v8f w = load(weight + x);
        const v8i reached = w != v8f{};
        if (!KernelSimd::anyLane(reached)) {
            if (everyPixel)
                std::memset(line + x, 0, 8 * sizeof(quint32));
            return;
        }
        const v8i a = channel(load(alpha + x), w);
        v8u pixels = KernelSimd::packPremultiplied(a, channel(load(red + x), w), channel(load(green + x), w),
                                                   channel(load(blue + x), w));
        if (everyPixel || !KernelSimd::anyLane(~reached)) {
            pixels &= v8u(reached);
            std::memcpy(line + x, &pixels, sizeof pixels);
            return;
        }
        for (int k = 0; k < 8; ++k) {
            if (reached[k])
                line[x + k] = pixels[k];
        }
    };
    int x = 0;
    for (; x + 8 <= width; x += 8)
        eight(x);
    for (; x < width; ++x) {
        const float w = weight[x];
        if (w == 0.0f) {
            if (everyPixel)
                line[x] = 0;
            continue;
        }
        const int a = warpChannel(alpha[x], w);
        const int r = std::min(warpChannel(red[x], w), a);
        const int g = std::min(warpChannel(green[x], w), a);
        const int b = std::min(warpChannel(blue[x], w), a);
        line[x] = quint32(a) << 24 | quint32(r) << 16 | quint32(g) << 8 | quint32(b);
    }
}

// One row of "calc": its field values with the edge lists' displacements added,
// and the overflows raised to the farthest of its displaced positions.
struct WarpCalcRow
{
    double *fx;
    double *fy;
    const double *columnU;
    const QPointF *top;    // null without the top and bottom lists
    const QPointF *bottom;
    bool sides;
    QPointF left;
    QPointF right;
    double v;
    int y;
    int W;
    int H;
};

// Four columns at a time in vector lanes with the very sums of the one-column
// step below (the same products added in the same order, the same clamping and
// truncation of the positions), then the columns left one at a time.
LV_KERNEL_CLONES void warpCalcRow(const WarpCalcRow &r, int &overX, int &overY)
{
    typedef double v4d __attribute__((vector_size(32)));
    typedef int64_t v4l __attribute__((vector_size(32)));
    typedef int32_t v4i __attribute__((vector_size(16)));
    const double lx = r.left.x(), ly = r.left.y(), rx = r.right.x(), ry = r.right.y();
    const double v = r.v;
    const int W = r.W, H = r.H;
    // Vectors go by reference: the portable clone has no 256-bit registers to pass them in.
    auto load = [](v4d &q, const double *p) LV_KERNEL_LAMBDA { std::memcpy(&q, p, sizeof q); };
    // warpWhole of four positions.
    auto whole = [](const v4d &p) LV_KERNEL_LAMBDA {
        const v4d low = v4d{} - 1e9, high = v4d{} + 1e9;
        const v4d inside = p < high ? p : high;
        const v4d outside = p != p ? v4d{} : low;
        const v4l above = p > low;
        return __builtin_convertvector(above ? inside : outside, v4i);
    };
    v4i mostX = v4i{} + overX, mostY = v4i{} + overY;
    const v4d lanes = {0, 1, 2, 3};
    int x = 0;
    for (; x + 4 <= W; x += 4) {
        v4d u, dx, dy;
        load(u, r.columnU + x);
        load(dx, r.fx + x);
        load(dy, r.fy + x);
        if (r.sides) {
            dx += lx * (1 - u) + rx * u;
            dy += ly * (1 - u) + ry * u;
        }
        if (r.top) {
            const QPointF *t = r.top + x, *b = r.bottom + x;
            const v4d tx = {t[0].x(), t[1].x(), t[2].x(), t[3].x()};
            const v4d ty = {t[0].y(), t[1].y(), t[2].y(), t[3].y()};
            const v4d bx = {b[0].x(), b[1].x(), b[2].x(), b[3].x()};
            const v4d by = {b[0].y(), b[1].y(), b[2].y(), b[3].y()};
            dx += tx * (1 - v) + bx * v;
            dy += ty * (1 - v) + by * v;
        }
        std::memcpy(r.fx + x, &dx, sizeof dx);
        std::memcpy(r.fy + x, &dy, sizeof dy);
        const v4d px = (double(x) + lanes) + dx;
        const v4d py = double(r.y) + dy;
        const v4i X = whole(px);
        const v4i Y = whole(py);
        const v4i overXs = X - W, overXn = -X, overYs = Y - H, overYn = -Y;
        mostX = mostX > overXs ? mostX : overXs;
        mostX = mostX > overXn ? mostX : overXn;
        mostY = mostY > overYs ? mostY : overYs;
        mostY = mostY > overYn ? mostY : overYn;
    }
    for (int k = 0; k < 4; ++k) {
        overX = std::max(overX, int(mostX[k]));
        overY = std::max(overY, int(mostY[k]));
    }
    for (; x < W; ++x) {
        const double u = r.columnU[x];
        double dx = r.fx[x];
        double dy = r.fy[x];
        if (r.sides) {
            dx += lx * (1 - u) + rx * u;
            dy += ly * (1 - u) + ry * u;
        }
        if (r.top) {
            dx += r.top[x].x() * (1 - v) + r.bottom[x].x() * v;
            dy += r.top[x].y() * (1 - v) + r.bottom[x].y() * v;
        }
        r.fx[x] = dx;
        r.fy[x] = dy;
        const int X = warpWhole(x + dx);
        const int Y = warpWhole(r.y + dy);
        overX = std::max({overX, X - W, -X});
        overY = std::max({overY, Y - H, -Y});
    }
}

bool warpFitsSource(const TransformWarp &engine, const FilterThreadWorkerReq *req)
{
    return engine.warpMap && engine.gridSize == QSize(req->srcWidth, req->srcHeight);
}

void warpCalc(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, TransformWarp &e)
{
    if (!warpFitsSource(e, req)) {
        KernelBand::rows(req, band, runner, false);
        return;
    }
    const int W = e.gridSize.width();
    const int H = e.gridSize.height();
    // A pair of lists is read only when both are there at the grid's size.
    const bool sides = e.leftList.size() == size_t(H) && e.rightList.size() == size_t(H);
    const bool ends = e.topList.size() == size_t(W) && e.bottomList.size() == size_t(W);
    int overX = 0;
    int overY = 0;
    // The columns' parameters, once for the band.
    std::vector<double> columnU(static_cast<size_t>(W));
    for (int x = 0; x < W; ++x)
        columnU[size_t(x)] = W > 1 ? double(x) / (W - 1) : 0.0;
    // Rows as the threads come free: each row stands alone, and the overflow is
    // the largest over whichever rows this band did.
    KernelBand::eachFreeRow(req, band, runner, false, [&](int y) {
        const double v = H > 1 ? double(y) / (H - 1) : 0.0;
        const QPointF left = sides ? e.leftList[size_t(y)] : QPointF();
        const QPointF right = sides ? e.rightList[size_t(y)] : QPointF();
        const WarpCalcRow r{e.warpMapX + qint64(y) * W, e.warpMapY + qint64(y) * W, columnU.data(),
                            ends ? e.topList.data() : nullptr, ends ? e.bottomList.data() : nullptr,
                            sides, left, right, v, y, W, H};
        warpCalcRow(r, overX, overY);
    });
    std::lock_guard<std::mutex> lock(e.mutex);
    if (overX > e.offsetX)
        e.offsetX = overX;
    if (overY > e.offsetY)
        e.offsetY = overY;
}

// Splat blocks of output rows (a band's own first, then from the others).
constexpr int kSplatBlockRows = 64;
constexpr int kSplatStealRows = 8;

// The pass that the keys of map describe ("order", "maptype" and, with an order,
// the rectangle); false for a pass with an order but no order map.
bool warpPass(const QVariantMap &map, const TransformWarp &e, TransformWarp::SplatPass &pass)
{
    const int order = map.value(QStringLiteral("order"), -1).toInt();
    pass.id = map.value(QStringLiteral("maptype"), 1).toInt();
    if (order == -1)
        return true;
    if (!e.outOrder)
        return false;
    pass.order = e.outOrder;
    pass.wanted = static_cast<unsigned char>(order & 0xFF);
    pass.minX = map.value(QStringLiteral("minX")).toInt();
    pass.maxX = map.value(QStringLiteral("maxX")).toInt();
    pass.minY = map.value(QStringLiteral("minY")).toInt();
    pass.maxY = map.value(QStringLiteral("maxY")).toInt();
    return true;
}

void warpCalcImage(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner,
                   TransformWarp &e)
{
    runner->initProgress(req, band.value(QStringLiteral("startY")).toInt(),
                         band.value(QStringLiteral("endY")).toInt());
    const bool apply = band.value(QStringLiteral("apply")).toBool();
    if (!warpFitsSource(e, req) || req->srcBytesPerLine != req->srcWidth * 4 || e.outSize.isEmpty())
        return;
    if (apply ? !req->dst || QSize(req->dstWidth, req->dstHeight) != e.outSize : !e.outBuffer)
        return;
    // One pass from the band's own keys, or the passes of "passes" one after another.
    std::vector<TransformWarp::SplatPass> passes;
    const QVariantList list = band.value(QStringLiteral("passes")).toList();
    for (int i = 0; i < std::max<int>(list.size(), 1); ++i) {
        TransformWarp::SplatPass pass;
        if (warpPass(list.isEmpty() ? band : list.at(i).toMap(), e, pass))
            passes.push_back(pass);
    }
    // The bands are rows of the planes: each block of them takes the splats of
    // every source pixel that reaches it, in source order, so that no two threads
    // write one output pixel and each pixel's sums come in one order.
    const auto *pixels = reinterpret_cast<const quint32 *>(req->src);
    KernelBand::RowBlocks blocks(req, band, e.outSize.height(), kSplatBlockRows, kSplatStealRows, runner);
    int top = 0, bottom = 0;
    if (!apply) {
        while (blocks.next(top, bottom)) {
            for (const TransformWarp::SplatPass &pass : passes)
                e.drawWarpRows(pixels, top, bottom, pass);
        }
        return;
    }
    // With "apply" the sums of a block live in planes of the band's own, cleared for
    // each block, and its pixels are made from them at once: the engine's planes
    // are not needed, and the block's stay at hand.
    const int Wo = e.outSize.width();
    const size_t plane = size_t(Wo) * size_t(kSplatBlockRows);
    std::vector<float> sums(5 * plane);
    std::vector<unsigned char> owners(plane);
    TransformWarp::RowPlanes planes;
    planes.red = sums.data();
    planes.green = planes.red + plane;
    planes.blue = planes.green + plane;
    planes.alpha = planes.blue + plane;
    planes.weight = planes.alpha + plane;
    planes.owner = owners.data();
    while (blocks.next(top, bottom)) {
        // Blocks are at most kSplatBlockRows high; a taller one goes in parts.
        for (int first = top; first < bottom; first += kSplatBlockRows) {
            planes.firstRow = first;
            planes.rows = std::min(bottom - first, kSplatBlockRows);
            const size_t used = size_t(Wo) * size_t(planes.rows);
            for (float *p : {planes.red, planes.green, planes.blue, planes.alpha, planes.weight})
                std::memset(p, 0, used * sizeof(float));
            std::memset(planes.owner, 0, used);
            for (size_t k = 0; k < passes.size(); ++k) {
                TransformWarp::SplatPass pass = passes[k];
                pass.fresh = k == 0;
                e.drawWarpRows(pixels, planes, pass);
            }
            for (int r = 0; r < planes.rows; ++r) {
                const size_t at = size_t(r) * size_t(Wo);
                warpApplyRow(planes.red + at, planes.green + at, planes.blue + at, planes.alpha + at,
                             planes.weight + at,
                             reinterpret_cast<quint32 *>(req->dst + qint64(first + r) * req->dstBytesPerLine), Wo,
                             true);
            }
        }
    }
}

void warpApply(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner,
               const TransformWarp &e)
{
    const int Wo = req->dstWidth;
    if (!req->dst || !e.outBuffer || e.outSize != QSize(Wo, req->dstHeight)) {
        runner->initProgress(req, band.value(QStringLiteral("startY")).toInt(),
                             band.value(QStringLiteral("endY")).toInt());
        return;
    }
    KernelBand::eachFreeRow(req, band, runner, true, [&](int y) {
        auto *line = reinterpret_cast<quint32 *>(req->dst + qint64(y) * req->dstBytesPerLine);
        const qint64 rowStart = qint64(y) * Wo;
        warpApplyRow(e.outRed + rowStart, e.outGreen + rowStart, e.outBlue + rowStart, e.outAlpha + rowStart,
                     e.outWeight + rowStart, line, Wo, false);
    });
}

void kernelWarp(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    auto *engine = static_cast<TransformWarp *>(band.value(QStringLiteral("engine")).value<void *>());
    if (!engine)
        return;
    const QString func = band.value(QStringLiteral("func")).toString();
    if (func == QLatin1String("calc"))
        warpCalc(req, band, runner, *engine);
    else if (func == QLatin1String("calcImage"))
        warpCalcImage(req, band, runner, *engine);
    else if (func == QLatin1String("apply"))
        warpApply(req, band, runner, *engine);
}

} // namespace

LV_FILTER_KERNEL("Warp", kernelWarp, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Rows)
                     .addText(QStringLiteral("func"), QString())
                     .addPointer(QStringLiteral("engine"), true)
                     .addInt(QStringLiteral("order"), -1, -1, 255)
                     .addInt(QStringLiteral("maptype"), 1, 0, 255)
                     .addInt(QStringLiteral("minX"), 0, -1, 1 << 24)
                     .addInt(QStringLiteral("maxX"), 0, -1, 1 << 24)
                     .addInt(QStringLiteral("minY"), 0, -1, 1 << 24)
                     .addInt(QStringLiteral("maxY"), 0, -1, 1 << 24)
                     .addValue(QStringLiteral("passes"), QMetaType::QVariantList, QVariantList())
                     .addBool(QStringLiteral("apply"), false));
