/*
 * Shares out a dispatch's rows without a lock: a band's remaining rows sit in one 64-bit word, and
 * a compare-and-swap on it takes a block from either end. reset fills the words before the threads
 * start; next then serves a band from its own word and falls back on _steal, while nextInOrder
 * walks the bands by first row. Relaxed ordering is enough, since a word decides who takes its
 * rows and publishes no other data.
 */
#include "KernelRowQueue.h"

#include <algorithm>
#include <numeric>
#include <vector>

void KernelRowQueue::reset(const QList<QVariantMap> &bands)
{
    mBands = int(bands.size());
    if (mBands > mCapacity) {
        mSpans.reset(new Span[size_t(mBands)]);
        mCarried.reset(new int[2 * size_t(mBands)]);
        mOrder.reset(new int[size_t(mBands)]);
        mCapacity = mBands;
    }
    // Row bands carry "startY" .. "endY"; index bands "startN" .. "endN".
    for (int i = 0; i < mBands; ++i) {
        const QVariantMap &band = bands.at(i);
        const bool rows = band.contains(QStringLiteral("startY"));
        const int first = std::max(0, band.value(rows ? QStringLiteral("startY") : QStringLiteral("startN")).toInt());
        mCarried[2 * i] = first;
        mCarried[2 * i + 1] = std::max(first, band.value(rows ? QStringLiteral("endY") : QStringLiteral("endN")).toInt());
    }
    // In the order of their first rows, each band keeps what no band before it holds.
    std::vector<int> order(static_cast<size_t>(mBands));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return mCarried[2 * a] < mCarried[2 * b]; });
    int held = 0;
    for (int k = 0; k < mBands; ++k) {
        const int i = order[size_t(k)];
        // Bands 0..10, 2..5 and 6..14 (ends exclusive) become 0..10, the empty 10..10 and 10..14.
        // mCarried keeps the original bounds, which bandOf compares.
        const int first = std::max(held, mCarried[2 * i]);
        const int last = std::max(first, mCarried[2 * i + 1]);
        mSpans[i].rows.store(_pack(first, last), std::memory_order_relaxed);
        mOrder[k] = i;
        held = last;
    }
    mLowest.store(0, std::memory_order_relaxed);
    mActive = true;
}

int KernelRowQueue::bandOf(int first, int last) const
{
    for (int i = 0; i < mBands; ++i) {
        // reset raised an end below its start to the start, so last gets the same treatment before
        // the comparison.
        if (mCarried[2 * i] == first && mCarried[2 * i + 1] == std::max(first, last))
            return i;
    }
    return -1;
}

bool KernelRowQueue::next(int band, int blockRows, int stealRows, int &first, int &last)
{
    if (band >= 0 && band < mBands) {
        const int block = std::max(1, blockRows);
        std::atomic<uint64_t> &own = mSpans[band].rows;
        uint64_t v = own.load(std::memory_order_relaxed);
        while (_first(v) < _last(v)) {
            // Limiting the block by the rows left before adding keeps a huge blockRows from
            // overflowing the sum.
            const int end = _first(v) + std::min(_last(v) - _first(v), block);
            // A failed exchange reloads v, so the next turn works out the block from the current
            // bounds.
            if (own.compare_exchange_weak(v, _pack(end, _last(v)), std::memory_order_relaxed)) {
                first = _first(v);
                last = end;
                return true;
            }
        }
    }
    return _steal(std::max(1, stealRows), first, last);
}

bool KernelRowQueue::nextInOrder(int blockRows, int &first, int &last)
{
    const int block = std::max(1, blockRows);
    for (int k = mLowest.load(std::memory_order_relaxed); k < mBands; ++k) {
        std::atomic<uint64_t> &span = mSpans[mOrder[k]].rows;
        uint64_t v = span.load(std::memory_order_relaxed);
        while (_first(v) < _last(v)) {
            const int end = _first(v) + std::min(_last(v) - _first(v), block);
            if (span.compare_exchange_weak(v, _pack(end, _last(v)), std::memory_order_relaxed)) {
                first = _first(v);
                last = end;
                return true;
            }
        }
        // This band has no rows left: later calls start past it.
        int seen = k;
        // A failed exchange puts the current cursor in seen; the loop stops once another thread
        // has moved it past k, so it never goes back. Skipping is final because spans only shrink
        // during a dispatch.
        while (seen <= k && !mLowest.compare_exchange_weak(seen, k + 1, std::memory_order_relaxed)) {
        }
    }
    return false;
}

bool KernelRowQueue::_steal(int stealRows, int &first, int &last)
{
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
        // The scan is no snapshot: the chosen band may be empty by the time its word is loaded
        // below, and then the outer loop scans again.
        if (most < 0)
            return false;
        std::atomic<uint64_t> &span = mSpans[most].rows;
        uint64_t v = span.load(std::memory_order_relaxed);
        while (_first(v) < _last(v)) {
            // With rows 10..50 left and stealRows 8, start is 42: the thief gets 42..50 and the
            // owner goes on from 10 towards 42.
            const int start = _last(v) - std::min(_last(v) - _first(v), stealRows);
            if (span.compare_exchange_weak(v, _pack(_first(v), start), std::memory_order_relaxed)) {
                first = start;
                last = _last(v);
                return true;
            }
        }
    }
}
