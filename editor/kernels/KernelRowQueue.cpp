/*
 * Hands out rows as half-open ranges that are claimed by compare-and-swap, with no lock. A band's
 * thread cuts blocks off the front of its own range, and once that is empty it cuts them off the
 * back of the longest range left. Ranges only ever shrink, so a row is given out once and an empty
 * range stays empty. KernelRowBlocks wraps this for a kernel's loop and keeps the progress count
 * to the band's own rows.
 */
#include "KernelRowQueue.h"

#include "FilterThreadWorker.h"

#include <algorithm>

KernelRowQueue::KernelRowQueue(int rows, int bands, int blockRows, int stealRows)
    : mBlock(std::max(1, blockRows))
    , mSteal(std::max(1, stealRows))
{
    rows = std::max(0, rows);
    // FilterWorker's cut: rows / bands each, the last band to the end; fewer rows
    // than bands give one band per row.
    const int q = bands > 0 ? rows / bands : 0;
    // 10 rows in 4 bands start at 0, 2, 4 and 6, the last running to 10; 3 rows in 8 bands become
    // 3 bands.
    mBands = q < 1 ? rows : bands;
    const int step = q < 1 ? 1 : q;
    mSpans.reset(new Span[size_t(std::max(1, mBands))]);
    mStarts.reset(new int[size_t(mBands) + 1]);
    for (int i = 0; i < mBands; ++i)
        mStarts[i] = i * step;
    mStarts[mBands] = rows;
    for (int i = 0; i < mBands; ++i)
        mSpans[i].rows.store(_pack(mStarts[i], mStarts[i + 1]), std::memory_order_relaxed);
}

bool KernelRowQueue::rangeMatches(int band, int first, int last) const
{
    return band >= 0 && band < mBands && mStarts[band] == first && mStarts[band + 1] == last;
}

bool KernelRowQueue::next(int band, int &first, int &last)
{
    if (band >= 0 && band < mBands) {
        std::atomic<uint64_t> &own = mSpans[band].rows;
        uint64_t v = own.load(std::memory_order_relaxed);
        while (_first(v) < _last(v)) {
            const int end = std::min(_last(v), _first(v) + mBlock);
            // A failed exchange reloads v, so the block is cut again from what a stealing thread
            // left.
            if (own.compare_exchange_weak(v, _pack(end, _last(v)), std::memory_order_relaxed)) {
                first = _first(v);
                last = end;
                return true;
            }
        }
    }
    return _steal(first, last);
}

bool KernelRowQueue::_steal(int &first, int &last)
{
    // The range picked may be emptied before it is claimed, so the scan repeats until it finds
    // every range empty.
    for (;;) {
        int most = -1;
        int left = 0;
        for (int i = 0; i < mBands; ++i) {
            const uint64_t v = mSpans[i].rows.load(std::memory_order_relaxed);
            if (_last(v) - _first(v) > left) {
                left = _last(v) - _first(v);
                most = i;
            }
        }
        if (most < 0)
            return false;
        std::atomic<uint64_t> &span = mSpans[most].rows;
        uint64_t v = span.load(std::memory_order_relaxed);
        while (_first(v) < _last(v)) {
            const int start = std::max(_first(v), _last(v) - mSteal);
            // With 10 .. 20 left and mSteal 4, this leaves 10 .. 16 and hands out 16 .. 20; v
            // still holds the old end.
            if (span.compare_exchange_weak(v, _pack(_first(v), start), std::memory_order_relaxed)) {
                first = start;
                last = _last(v);
                return true;
            }
        }
    }
}

KernelRowBlocks::KernelRowBlocks(const QVariantMap &band, int first, int last, int blockRows,
                                 FilterThreadWorker *runner)
    : mRunner(runner)
    , mBand(band.value(QStringLiteral("threadIndex")).toInt())
    , mNext(first)
    , mLast(last)
    , mBlock(std::max(1, blockRows))
    , mSteps(std::max(0, last - first))
{
    auto *queue = static_cast<KernelRowQueue *>(band.value(QStringLiteral("rowQueue")).value<void *>());
    // A queue cut differently would hand out rows that don't fit this band's, so the band then
    // keeps to its own.
    if (queue && queue->rangeMatches(mBand, first, last))
        mQueue = queue;
}

bool KernelRowBlocks::next(int &top, int &bottom)
{
    // Steps stop at the band's own count, even if it took extra rows from others.
    for (; mTaken > 0 && mSteps > 0; --mTaken, --mSteps)
        mRunner->stepProgress();
    bool found = false;
    if (mQueue) {
        found = mQueue->next(mBand, top, bottom);
    } else if (mNext < mLast) {
        top = mNext;
        bottom = mNext = std::min(mLast, mNext + mBlock);
        found = true;
    }
    if (found) {
        mTaken = bottom - top;
        return true;
    }
    // Makes up the steps for rows that other bands took.
    for (; mSteps > 0; --mSteps)
        mRunner->stepProgress();
    return false;
}
