#pragma once

// The frame that the per-row band kernels share: the rows of the band they may
// touch, with the band's progress started, and the GPU path whose failure (a false
// result or an exception) is reported with setOpenClError(1), so that the
// controller reruns the operation on the CPU.

#include "FilterThreadWorker.h"
#include "FilterThreadWorkerReq.h"
#include "OpenCLDispatch.h"

#include <QPoint>
#include <QPointF>
#include <cmath>
#include <cstdint>

namespace KernelBand {

// Rows first .. last - 1 of the band, within the source (and the destination when
// the kernel writes one); empty when there is nothing to do.
struct Rows
{
    int first = 0;
    int last = 0;
};

// Starts the progress of the band "startY" .. "endY" (one step per row) and
// returns the rows that exist.
inline Rows rows(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, bool writes)
{
    const int startY = band.value(QStringLiteral("startY")).toInt();
    const int endY = band.value(QStringLiteral("endY")).toInt();
    runner->initProgress(req, startY, endY);
    if (endY <= startY || !req->src || (writes && (!req->dst || req->dstWidth < req->srcWidth)))
        return Rows();
    Rows r;
    r.first = qMax(startY, 0);
    r.last = qMin(endY, writes ? qMin(req->srcHeight, req->dstHeight) : req->srcHeight);
    return r;
}

// The blocks of rows one band of a kernel goes through, within rows 0 .. limit - 1:
// from the dispatch's row queue (req->rowQueue) when the controller filled it, its
// own rows from the top in blocks of blockRows, then blocks of stealRows from the
// bottom of the band with the most rows left; else the band's own rows "startY" ..
// "endY" - 1 in blocks of blockRows. With Order::Interleaved every band takes
// instead the lowest blockRows rows left of the whole dispatch (stealRows is then
// not used): all threads move through one part of the source together, which
// then stays in the shared cache, and a thread the machine holds back delays the
// run by one block. Every row of the dispatch's bands is done once, whichever
// band it falls to: for kernels whose rows do not depend on the band that does
// them. With a runner, one progress step per row of the band's own count,
// whichever rows it did.
class RowBlocks
{
public:
    enum class Order { OwnBandFirst, Interleaved };

    // The band's own rows are "startKey" .. "endKey" ("startN" .. "endN" for the
    // rows, columns or items of an index band).
    RowBlocks(FilterThreadWorkerReq *req, const QVariantMap &band, int limit, int blockRows, int stealRows,
              FilterThreadWorker *runner, Order order = Order::OwnBandFirst,
              const QString &startKey = QStringLiteral("startY"), const QString &endKey = QStringLiteral("endY"))
        : mRunner(runner), mLimit(limit), mBlock(qMax(1, blockRows)), mSteal(qMax(1, stealRows)),
          mInterleaved(order == Order::Interleaved)
    {
        const int startY = qMax(0, band.value(startKey).toInt());
        const int endY = band.value(endKey).toInt();
        mNext = startY;
        mLast = qMin(endY, limit);
        mSteps = qMax(0, mLast - mNext);
        if (req->rowQueue.isActive()) {
            mQueue = &req->rowQueue;
            mBand = mQueue->bandOf(startY, endY);
        }
    }

    // The next block top .. bottom - 1, after the progress of the one before; false
    // (with the band's progress complete) when no row is left.
    bool next(int &top, int &bottom)
    {
        for (; mTaken > 0 && mSteps > 0; --mTaken, --mSteps)
            mRunner->stepProgress();
        mTaken = 0;
        if (mQueue) {
            while (mInterleaved ? mQueue->nextInOrder(mBlock, top, bottom)
                                : mQueue->next(mBand, mBlock, mSteal, top, bottom)) {
                bottom = qMin(bottom, mLimit);
                if (top < bottom)
                    return _taken(top, bottom);
            }
        } else if (mNext < mLast) {
            top = mNext;
            bottom = mNext = qMin(mLast, mNext + mBlock);
            return _taken(top, bottom);
        }
        for (; mRunner && mSteps > 0; --mSteps)
            mRunner->stepProgress();
        return false;
    }

private:
    bool _taken(int top, int bottom)
    {
        if (mRunner)
            mTaken = bottom - top;
        return true;
    }

    KernelRowQueue *mQueue = nullptr;
    FilterThreadWorker *mRunner;
    int mBand = -1;
    int mLimit, mBlock, mSteal;
    bool mInterleaved;
    int mNext, mLast;
    int mSteps;     // progress steps left of the band's own count
    int mTaken = 0; // rows of the block handed out last, still to step
};

// For kernels whose every row stands alone: rows() (the band's progress started),
// then row(y) for each row this band is given as the threads come free, within the
// source (and the destination when the kernel writes one); nothing when the band
// has no rows.
template <typename Row>
inline void eachFreeRow(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, bool writes,
                        Row row)
{
    const Rows own = rows(req, band, runner, writes);
    if (own.last <= own.first)
        return;
    RowBlocks blocks(req, band, writes ? qMin(req->srcHeight, req->dstHeight) : req->srcHeight, 8, 2, runner);
    int top = 0, bottom = 0;
    while (blocks.next(top, bottom)) {
        for (int y = top; y < bottom; ++y)
            row(y);
    }
}

// Runs gpuPath(), which returns false on failure.
template <typename GpuPath>
void runOpenCl(FilterThreadWorker *runner, GpuPath gpuPath)
{
    bool done = false;
    try {
        done = gpuPath();
    } catch (...) {
        done = false;
    }
    if (!done)
        runner->setOpenClError(1);
}

// Runs pieces 0 .. pieces - 1 of the dispatch's current program kernel in order,
// one progress step a piece; with checkCancel a cancelled run stops issuing pieces
// (the controller discards its result). False when a piece fails.
inline bool runPieces(OpenCL::Dispatch &dispatch, int pieces, FilterThreadWorker *runner, bool checkCancel = false)
{
    for (int i = 0; i < pieces; ++i) {
        if (!dispatch.ExecCommand(i))
            return false;
        runner->stepProgress();
        if (checkCancel && runner->isCanceled())
            return true;
    }
    return true;
}

// One work item per pixel: cuts the source into the dispatch's pieces of rows and
// runs the current program kernel on them in order, one progress step a piece;
// false when a piece fails.
inline bool runPixelPieces(OpenCL::Dispatch &dispatch, FilterThreadWorkerReq *req, FilterThreadWorker *runner)
{
    const int pieces = dispatch.ExecCommandParam(2, req->srcWidth, req->srcHeight, 0, 0);
    runner->initProgressSteps(req, pieces);
    return runPieces(dispatch, pieces, runner);
}

// The source and destination of a kernel that reads other rows or columns than
// the pixel it writes: 32-bit pixels, both images of one size, rows without gaps.
struct Images
{
    const uint32_t *src = nullptr;
    uint32_t *dst = nullptr;
    int width = 0;
    int height = 0;

    const uint32_t *srcRow(int y) const { return src + qint64(y) * width; }
    uint32_t *dstRow(int y) const { return dst + qint64(y) * width; }
};

// False unless the request has both images, of one size.
inline bool images(const FilterThreadWorkerReq *req, Images &im)
{
    if (!req->src || !req->dst || req->srcWidth <= 0 || req->srcHeight <= 0 || req->dstWidth != req->srcWidth
        || req->dstHeight != req->srcHeight)
        return false;
    im.src = reinterpret_cast<const uint32_t *>(req->src);
    im.dst = reinterpret_cast<uint32_t *>(req->dst);
    im.width = req->srcWidth;
    im.height = req->srcHeight;
    return true;
}

// rows() and images() together: false when there is nothing to write.
inline bool rowsOfImages(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, Rows &r,
                         Images &im)
{
    r = rows(req, band, runner, true);
    return images(req, im) && r.first < r.last;
}

// Channels of a pixel 0xAARRGGBB, and the pixel of four channels (0..255) with
// each colour lowered to the alpha.
inline int alphaOf(uint32_t p)
{
    return int(p >> 24);
}
inline int redOf(uint32_t p)
{
    return int((p >> 16) & 255);
}
inline int greenOf(uint32_t p)
{
    return int((p >> 8) & 255);
}
inline int blueOf(uint32_t p)
{
    return int(p & 255);
}
inline uint32_t clampedArgb(int a, int r, int g, int b)
{
    return uint32_t(a) << 24 | uint32_t(qMin(r, a)) << 16 | uint32_t(qMin(g, a)) << 8 | uint32_t(qMin(b, a));
}
inline uint32_t clampedPixel(uint32_t p)
{
    return clampedArgb(alphaOf(p), redOf(p), greenOf(p), blueOf(p));
}

// Mirrors a coordinate into 0 .. size - 1: below 0 without repeating the edge
// (-1 reads 1), at size and beyond repeating it (size reads size - 1), as often as
// it takes for windows and trails longer than the image.
inline int mirror(int v, int size)
{
    if (v >= 0 && v < size)
        return v;
    const int period = 2 * size - 1;
    if (period <= 1)
        return 0;
    int u = v % period;
    if (u < 0)
        u += period;
    return u < size ? u : period - u;
}

// The least and greatest distance |x - cx| of the columns 0 .. width - 1 from the
// column cx (which may lie off the image).
inline void columnReach(int cx, int width, int &nearest, int &farthest)
{
    const int left = -cx, right = width - 1 - cx;
    nearest = left > 0 ? left : right < 0 ? -right : 0;
    farthest = qMax(qAbs(left), qAbs(right));
}

// The centre of an effect in whole pixels: "centerpos" of the map "pointparameters",
// a point in image-relative units, times the image's size and truncated; (0, 0)
// when missing. Far-off or undefined positions are held within one image size
// around the image.
inline QPoint centreOf(const QVariantMap &band, int width, int height)
{
    const QPointF p = band.value(QStringLiteral("pointparameters")).toMap().value(QStringLiteral("centerpos")).toPointF();
    auto whole = [](double v, int size) { return int(size * (std::isfinite(v) ? qBound(-1.0, v, 2.0) : 0.0)); };
    return QPoint(whole(p.x(), width), whole(p.y(), height));
}

} // namespace KernelBand
